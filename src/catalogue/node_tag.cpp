/*
 * Joins and splits node tags. Before joining with "*", each element has "%" written as "%25" and
 * "*" as "%2A", so splitting on "*" finds the same elements and decoding restores them. TagWriter
 * builds the same text in a byte buffer and converts it to a QString only once, in take().
 */
#include "catalogue/node_tag.h"

#include <algorithm>

namespace lrv {

QString encodeTagElement(const QString& element) {
    if (!element.contains(QLatin1Char('*')) && !element.contains(QLatin1Char('%'))) {
        return element;
    }
    QString out = element;
    // "%" must be escaped first: the other order would turn the "%" of a fresh "%2A" into "%252A".
    // For example, "a*b" becomes "a%2Ab".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('*'), QLatin1String("%2A"));
    return out;
}

QString decodeTagElement(const QString& element) {
    if (!element.contains(QLatin1Char('%'))) {
        return element;
    }
    QString out;
    out.reserve(element.size());
    for (qsizetype i = 0; i < element.size(); ++i) {
        if (element[i] == QLatin1Char('%') && i + 2 < element.size()) {
            const QStringView code = QStringView(element).mid(i + 1, 2);
            // "%2a" decodes as well as "%2A", while "25" must match exactly; any other "%"
            // sequence, such as "%41", is copied unchanged.
            if (code.compare(QLatin1String("2A"), Qt::CaseInsensitive) == 0) {
                out += QLatin1Char('*');
                i += 2;
                continue;
            }
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        out += element[i];
    }
    return out;
}

QString makeTag(const QStringList& elements) {
    QStringList encoded;
    encoded.reserve(elements.size());
    for (const QString& e : elements) {
        encoded << encodeTagElement(e);
    }
    return encoded.join(QLatin1Char('*'));
}

void TagWriter::add(std::string_view element) {
    if (!m_first) {
        m_bytes += '*';
    }
    m_first = false;
    // One pass over the bytes: find_first_of would search its set once per byte.
    if (std::none_of(element.begin(), element.end(), [](char c) { return c == '*' || c == '%'; })) {
        m_bytes += element;
        return;
    }
    for (const char c : element) {
        if (c == '%') {
            m_bytes += "%25";
        } else if (c == '*') {
            m_bytes += "%2A";
        } else {
            m_bytes += c;
        }
    }
}

QString TagWriter::take() {
    // The buffer is read as UTF-8, then cleared and reset, so the next add() starts a new tag with
    // no leading "*".
    QString tag = QString::fromUtf8(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
    m_bytes.clear();
    m_first = true;
    return tag;
}

QString tagElement(const QString& tag, int n, bool* ok) {
    // Splitting on the raw "*" is sound because encoded elements hold none. For example,
    // tagElement("SUBJECT*a%2Ab", 1) returns "a*b".
    const QStringList parts = tag.split(QLatin1Char('*'));
    const bool inRange = n >= 0 && n < parts.size();
    if (ok != nullptr) {
        *ok = inRange;
    }
    return inRange ? decodeTagElement(parts[n]) : QString();
}

}  // namespace lrv
