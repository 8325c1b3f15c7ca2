/*
 * Builds and edits text whose styling is kept as runs beside it. Appending adds the characters
 * first and then a run of the same length, which either extends the last run or starts where that
 * one ends. Runs point to immutable shared attributes, so a change of styling replaces a run's
 * object and leaves other holders of the old one untouched. Attributes are compared by pointer
 * first and by value only when the pointers differ, which makes sharing through the style cache
 * pay off.
 */
#include "markdown/models/AttributedString.h"

#include <QStringDecoder>

#include <algorithm>

namespace vontel::markdown {

namespace {

constexpr qsizetype kRunsAfterTheFirst = 8;

}  // namespace

bool TextAttributes::operator==(const TextAttributes& other) const {
    // The cheap fields first: unequal styles nearly always differ in one of them, and fonts and
    // links cost the most to compare.
    if (kern != other.kern || underlineStyle != other.underlineStyle || strikethroughStyle != other.strikethroughStyle ||
        baselineOffset != other.baselineOffset || foregroundColor != other.foregroundColor ||
        backgroundColor != other.backgroundColor || underlineColor != other.underlineColor ||
        strikethroughColor != other.strikethroughColor || link.has_value() != other.link.has_value())
        return false;
    // Two absent attachments are equal by the pointer test; isEqual is asked only when both exist
    // and are different objects.
    const bool sameAttachment = attachment == other.attachment ||
                                (attachment && other.attachment && attachment->isEqual(*other.attachment));
    return sameAttachment && typography == other.typography && font == other.font && link == other.link;
}

// A run without an object reads as unstyled. The empty attributes are static so that the returned
// reference stays valid.
const TextAttributes& AttributedString::Run::attributes() const {
    static const TextAttributes none;
    return shared ? *shared : none;
}

bool AttributedString::Run::operator==(const Run& other) const {
    return start == other.start && length == other.length &&
           (shared == other.shared || attributes() == other.attributes());
}

// The slots form a ring and m_next is the one to overwrite next. With m_next at 2, the search
// visits 1, 0, 7 and so on down to 2. A hit does not move its entry, so the oldest made goes
// first, however often it is used. The returned reference is to a slot that later calls may
// overwrite: copy it to keep it.
const AttributedString::SharedAttributes& AttributedString::StyleCache::shared(const TextAttributes& attributes) {
    // Newest first: a text usually asks again for the style it asked for last.
    for (size_t step = 1; step <= m_recent.size(); ++step) {
        const SharedAttributes& recent = m_recent[(m_next + m_recent.size() - step) % m_recent.size()];
        if (recent && *recent == attributes)
            return recent;
    }
    SharedAttributes& made = m_recent[m_next];
    m_next = (m_next + 1) % m_recent.size();
    made = std::make_shared<const TextAttributes>(attributes);
    return made;
}

// Reached only while m_shared is empty, so one style makes its object once. Since this writes to a
// const style, a style must not be shared between threads.
const AttributedString::SharedAttributes& AttributedString::Style::makeShared() const {
    m_shared = m_cache != nullptr ? m_cache->shared(m_attributes) : std::make_shared<const TextAttributes>(m_attributes);
    return m_shared;
}

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : m_text(text) {
    appendRun(text.size(), Style(attributes));
}

AttributedString AttributedString::fromAttachment(std::shared_ptr<const TextAttachment> attachment,
                                                  TextAttributes attributes) {
    attributes.attachment = std::move(attachment);
    return AttributedString(QString(TextAttachment::kCharacter), attributes);
}

TextAttributes AttributedString::attributesAt(qsizetype index) const {
    for (const Run& run : m_runs) {
        if (index >= run.start && index < run.start + run.length)
            return run.attributes();
    }
    return {};
}

// Expects the text to have been appended already. Empty text adds no run, so no run has length
// zero.
void AttributedString::appendRun(qsizetype length, const Style& style) {
    if (length <= 0)
        return;
    if (!m_runs.isEmpty()) {
        const Run& last = m_runs.constLast();
        if (last.shared.get() == style.sharedObject() || last.attributes() == style.attributes()) {
            m_runs.last().length += length;
            return;
        }
    }
    // The shared object is first asked for here, so text that merely extends the last run
    // allocates none.
    pushRun(length, style.shared());
}

// The attributes must not be null, as they are compared by value when the pointers differ.
void AttributedString::appendRun(qsizetype length, const SharedAttributes& attributes) {
    if (length <= 0)
        return;
    if (!m_runs.isEmpty()) {
        const Run& last = m_runs.constLast();
        if (last.shared == attributes || last.attributes() == *attributes) {
            m_runs.last().length += length;
            return;
        }
    }
    pushRun(length, attributes);
}

void AttributedString::pushRun(qsizetype length, const SharedAttributes& attributes) {
    const qsizetype start = m_runs.isEmpty() ? 0 : m_runs.constLast().start + m_runs.constLast().length;
    // A text with a second run usually gets a few more; growing one run at a time reallocates often.
    if (m_runs.size() == 1 && m_runs.capacity() < kRunsAfterTheFirst)
        m_runs.reserve(kRunsAfterTheFirst);
    m_runs.append(Run{start, length, attributes});
}

// Starts are worked out afresh, as the other text's runs count from its own beginning. Where the
// last run here equals the first one there, they merge: two bold texts of 2 units give one run of
// 4.
void AttributedString::append(const AttributedString& other) {
    m_text += other.m_text;
    for (const Run& run : other.m_runs)
        appendRun(run.length, run.shared ? run.shared : Style(run.attributes()).shared());
}

void AttributedString::append(const QString& text, const TextAttributes& attributes) {
    append(text, Style(attributes));
}

void AttributedString::append(const QString& text, const Style& style) {
    m_text += text;
    appendRun(text.size(), style);
}

void AttributedString::appendUtf8(QByteArrayView utf8, const TextAttributes& attributes) {
    appendUtf8(utf8, Style(attributes));
}

void AttributedString::appendUtf8(QByteArrayView utf8, const Style& style) {
    appendRun(decodeUtf8(utf8), style);
}

// Each call decodes its piece alone, so a character split between two calls is not joined. The
// result counts UTF-16 units, as run lengths do, not bytes.
qsizetype AttributedString::decodeUtf8(QByteArrayView utf8) {
    const qsizetype before = m_text.size();
    // UTF-16 never needs more units than UTF-8 has bytes.
    m_text.resize(before + utf8.size());
    QChar* out = m_text.data() + before;
    // Well-formed sequences are decoded here (the parser's text nearly always is); the library's
    // decoder, far slower per character, takes over from the first byte that is not.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *out++ = QChar(char16_t(lead));
            ++i;
            continue;
        }
        const auto continuation = [&](qsizetype at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
        // Leads 0xC0 and 0xC1 could only spell ASCII in overlong form, hence the start at 0xC2.
        // For C3 A9 this gives 0xC0 | 0x29 = 0xE9, é.
        if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
            i += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            const char32_t code = ((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            // Overlong forms and surrogates are not well-formed.
            if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
                *out++ = QChar(char16_t(code));
                i += 3;
                continue;
            }
        }
        if (lead >= 0xF0 && lead <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            const char32_t code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) |
                                  ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            // The lead alone does not settle the range: F0 80 80 80 would be overlong, and F4 90
            // 80 80 would lie beyond the last code point.
            if (code >= 0x10000 && code <= 0x10FFFF) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
                i += 4;
                continue;
            }
        }
        // No branch took the sequence: it is malformed or cut off by the end of the input.
        break;
    }
    if (i < size) {
        // A mark at the start of a piece is a character of the text here, as with QString::fromUtf8.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        out = decoder.appendToBuffer(out, utf8.sliced(i));
    }
    // Drops the units that were not needed: the three bytes of € made room for 3 and filled 1.
    m_text.truncate(out - m_text.constData());
    return m_text.size() - before;
}

void AttributedString::modifyAttributes(qsizetype start, qsizetype length,
                                        const std::function<void(TextAttributes&)>& change) {
    // Taken before start is clamped, so that a negative start shortens the range: start -2 with
    // length 5 covers [0, 3).
    const qsizetype end = std::min(start + length, m_text.size());
    start = std::max<qsizetype>(start, 0);
    if (start >= end)
        return;
    QList<Run> split;
    for (const Run& run : m_runs) {
        const qsizetype runEnd = run.start + run.length;
        const qsizetype overlapStart = std::max(run.start, start);
        const qsizetype overlapEnd = std::min(runEnd, end);
        if (overlapStart >= overlapEnd) {
            split.append(run);
            continue;
        }
        if (run.start < overlapStart)
            split.append(Run{run.start, overlapStart - run.start, run.shared});
        // The change works on a copy and is called once for each run touched, so it sees that
        // run's own attributes.
        TextAttributes changed = run.attributes();
        change(changed);
        // Changing [3, 6) in a run over [0, 10) leaves [0, 3) and [6, 10) with the old object and
        // gives the middle a new one.
        split.append(Run{overlapStart, overlapEnd - overlapStart, std::make_shared<const TextAttributes>(changed)});
        if (overlapEnd < runEnd)
            split.append(Run{overlapEnd, runEnd - overlapEnd, run.shared});
    }
    m_runs = split;
    // The change may have made neighbours equal, and equality of texts relies on such runs being
    // merged.
    normalize();
}

void AttributedString::normalize() {
    QList<Run> merged;
    for (const Run& run : std::as_const(m_runs)) {
        // Compared by value, since each changed run got an object of its own. The earlier run's
        // start stays right; only its length grows.
        if (!merged.isEmpty() && merged.constLast().attributes() == run.attributes())
            merged.last().length += run.length;
        else
            merged.append(run);
    }
    m_runs = merged;
}

}  // namespace vontel::markdown
