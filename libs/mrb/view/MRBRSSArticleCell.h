#pragma once
// One row of the News list: the unread mark, the article title and its date.
#include <QDateTime>
#include <QWidget>

class QLabel;

namespace orvane {

class MRBRSSArticleCell : public QWidget
{
    Q_OBJECT
public:
    /// The identifier of the cell kind in the article table.
    static const QString Identifier;
    /// The image shown for an unread article.
    static const QString UnreadImageName;

    enum State : qint64 { NotSet = 0, Read = 1, Unread = 2 };

    explicit MRBRSSArticleCell(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    const QDateTime &date() const { return m_date; }
    /// Shows the date in the locale's short form; an invalid date shows today.
    void setDate(const QDateTime &date);
    qint64 state() const { return m_state; }
    /// Unread shows the mark; NotSet and Read hide it; other values change nothing.
    void setState(qint64 state);

    void updateDate();
    void updateReadMark();
    /// Draws the texts in the colours of a selected row.
    void setHighlighted(bool highlighted);

    QLabel *textField() const { return m_textField; }
    QLabel *dateTextField() const { return m_dateTextField; }
    QLabel *imageView() const { return m_imageView; }

private:
    void performInitialization();

    qint64 m_state = NotSet;
    QDateTime m_date;
    QLabel *m_imageView = nullptr;
    QLabel *m_textField = nullptr;
    QLabel *m_dateTextField = nullptr;
};

} // namespace orvane
