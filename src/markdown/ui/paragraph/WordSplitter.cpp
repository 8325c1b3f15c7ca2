/*
 * Cuts a range of text into alternating word and gap pieces by walking an ICU word iterator over
 * just that range. The iterator is kept per thread and rebuilt when the default locale changes.
 * Each call points it at the caller's characters and detaches it again before returning, so
 * between calls it holds no reference to any text.
 */
#include "markdown/ui/paragraph/WordSplitter.h"

#include <QLocale>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>

#include <memory>

namespace vontel::markdown {

namespace {

// Creating a word iterator loads its rules and dictionaries; each thread keeps one per locale.
icu::BreakIterator* wordIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    thread_local QString localeName;
    const QString name = QLocale().bcp47Name();
    if (!iterator || localeName != name) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale::forLanguageTag(name.toStdString(), status),
                                                             status));
        if (U_FAILURE(status)) {
            // ICU calls return at once when the status passed in already holds a failure, so it
            // must be cleared before the root locale is tried.
            status = U_ZERO_ERROR;
            iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        }
        // A null iterator also makes the next call try again, although the locale name is recorded
        // below.
        if (U_FAILURE(status))
            iterator.reset();
        localeName = name;
    }
    return iterator.get();
}

}  // namespace

std::vector<TextRange> splitIntoWords(const QString& text, TextRange range) {
    std::vector<TextRange> result;
    if (range.location < 0 || range.length < 0 || range.end() > text.size())
        return result;
    if (icu::BreakIterator* iterator = wordIterator(); iterator != nullptr && range.length > 0) {
        // Only the range is segmented, as if it were the whole text.
        const icu::UnicodeString segment(false, reinterpret_cast<const UChar*>(text.constData() + range.location),
                                         int32_t(range.length));
        iterator->setText(segment);
        int32_t start = iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
            if (iterator->getRuleStatus() == UBRK_WORD_NONE)
                continue;
            const TextRange word{range.location + start, end - start};
            // Segments that aren't words are skipped above and merged here into one gap. For "Hi,
            // you" the comma and the space give {2, 2} between {0, 2} and {4, 3}.
            const qsizetype gapStart = result.empty() ? range.location : result.back().end();
            if (word.location > gapStart)
                result.push_back({gapStart, word.location - gapStart});
            result.push_back(word);
        }
        // The iterator keeps a pointer into the segment, which is about to go away.
        iterator->setText(icu::UnicodeString());
    }
    // Without an iterator, or without a word in the range, the whole range is one piece; an empty
    // range gives none.
    if (result.empty()) {
        if (range.length >= 1)
            result.push_back(range);
    } else if (result.back().end() < range.end()) {
        result.push_back({result.back().end(), range.end() - result.back().end()});
    }
    return result;
}

}  // namespace vontel::markdown
