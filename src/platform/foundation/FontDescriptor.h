#pragma once
// The font of a text run: family, face, size and traits. A value; the view turns
// it into a QFont.
#include <QFont>
#include <QString>
#include <cstdint>

namespace orvane::platform {

class FontDescriptor {
public:
    /// Trait bits, numbered as the font manager's trait mask.
    enum Trait : uint32_t { Italic = 0x1, Bold = 0x2 };
    /// Weights on the 100–900 scale of CSS and Qt.
    static constexpr int NormalWeight = 400;
    static constexpr int BoldWeight = 700;

    FontDescriptor() = default;
    FontDescriptor(QString family, double pointSize, uint32_t traits = 0);

    const QString &family() const { return m_family; }
    void setFamily(const QString &family) { m_family = family; }
    /// The face name ("Bold Italic"); empty when the family's face follows the traits.
    const QString &face() const { return m_face; }
    void setFace(const QString &face) { m_face = face; }
    double pointSize() const { return m_pointSize; }
    void setPointSize(double size) { m_pointSize = size; }
    uint32_t traits() const { return m_traits; }
    void setTraits(uint32_t traits) { m_traits = traits; }
    bool isBold() const { return m_traits & Bold; }
    bool isItalic() const { return m_traits & Italic; }
    /// Sets or clears the bold trait; the weight follows (700 or 400).
    void setBold(bool bold);
    void setItalic(bool italic);
    int weight() const { return m_weight; }
    void setWeight(int weight) { m_weight = weight; }

    QFont toQFont() const;
    static FontDescriptor fromQFont(const QFont &font);
    /// "Helvetica 12 traits=2 weight=700" — for logs and test failures.
    QString description() const;

    friend bool operator==(const FontDescriptor &, const FontDescriptor &) = default;

private:
    QString m_family;
    QString m_face;
    double m_pointSize = 12.0;
    uint32_t m_traits = 0;
    int m_weight = NormalWeight;
};

} // namespace orvane::platform
