/*
 * Builds one News-list row from three labels in a grid: a fixed-size mark in the first column, and
 * the bold title with a smaller date under it in the second. The setters store the date or state
 * and redraw only when the value changes, through updateDate and updateReadMark. The constructor
 * runs both once, so a fresh cell already shows today's date and no mark. setHighlighted only
 * swaps palette roles, so the table must call it whenever its selection changes.
 */
#include "MRBRSSArticleCell.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>

namespace orvane {

const QString MRBRSSArticleCell::Identifier = QStringLiteral("MRBRSSArticleCellIdentifier");
const QString MRBRSSArticleCell::UnreadImageName = QStringLiteral(":/mrb/images/MRBRSSArticleCellUnread.svg");

namespace {

constexpr int markSize = 10;

} // namespace

MRBRSSArticleCell::MRBRSSArticleCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(Identifier);
    m_imageView = new QLabel(this);
    m_imageView->setFixedSize(markSize, markSize);
    m_textField = new QLabel(this);
    m_textField->setWordWrap(true);
    m_textField->setTextFormat(Qt::PlainText);
    QFont titleFont = m_textField->font();
    titleFont.setBold(true);
    m_textField->setFont(titleFont);
    m_dateTextField = new QLabel(this);
    m_dateTextField->setForegroundRole(QPalette::PlaceholderText);
    QFont dateFont = m_dateTextField->font();
    // The date is drawn at nine tenths of the label's default size, so 13 pt becomes 11.7 pt.
    dateFont.setPointSizeF(dateFont.pointSizeF() * 0.9);
    m_dateTextField->setFont(dateFont);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 8, 4);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_imageView, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(m_textField, 0, 1);
    layout->addWidget(m_dateTextField, 1, 1);
    layout->setColumnMinimumWidth(0, markSize);
    layout->setColumnStretch(1, 1);
    // Row 2 stays empty and takes the spare height, which keeps the title and date at the top of
    // the row.
    layout->setRowStretch(2, 1);
    // Clicks go through to the table, which selects the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    performInitialization();
}

void MRBRSSArticleCell::performInitialization()
{
    updateDate();
    updateReadMark();
}

QString MRBRSSArticleCell::text() const
{
    return m_textField->text();
}

void MRBRSSArticleCell::setText(const QString &text)
{
    m_textField->setText(text);
}

void MRBRSSArticleCell::setDate(const QDateTime &date)
{
    // Equal values return at once, so a reload that sets the same date does no locale formatting.
    if (date == m_date)
        return;
    m_date = date;
    updateDate();
}

void MRBRSSArticleCell::setState(qint64 state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateReadMark();
}

void MRBRSSArticleCell::updateDate()
{
    // A valid date is first converted to local time, so the calendar day shown can differ from the
    // day in UTC.
    const QDate day = m_date.isValid() ? m_date.toLocalTime().date() : QDate::currentDate();
    m_dateTextField->setText(QLocale().toString(day, QLocale::ShortFormat));
}

void MRBRSSArticleCell::setHighlighted(bool highlighted)
{
    m_textField->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    m_dateTextField->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::PlaceholderText);
}

void MRBRSSArticleCell::updateReadMark()
{
    // The pixmap is rendered at the widget's device pixel ratio, so the 10-pixel mark stays sharp
    // on high-density screens.
    if (m_state == Unread)
        m_imageView->setPixmap(QIcon(UnreadImageName).pixmap(QSize(markSize, markSize), devicePixelRatio()));
    else if (m_state == NotSet || m_state == Read)
        m_imageView->clear();
}

} // namespace orvane
