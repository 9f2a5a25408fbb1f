#include "tracking/review_store.h"

#include <algorithm>
#include <charconv>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/row_reader.h"

namespace lrv::review {

namespace {

AnswerSource& answerSource() {
    static AnswerSource source;
    return source;
}

// Folds a student's answers, given phrase by phrase and each phrase's in recorded order, into
// every answered phrase with its state.
class PhraseFolder {
public:
    // `right` is empty when the answer cannot be read; the answer is then left out.
    void add(std::string_view file, long long phrase, std::optional<bool> right,
             std::string_view date, std::string_view time) {
        if (m_phrases.empty() || m_phrases.back().phrase != phrase ||
            m_phrases.back().subjectFile != file) {
            close();
            m_phrases.push_back({std::string(file), phrase, 0, 0});
        }
        const auto when = parseLocal(date, time);
        if (right && when) {
            m_state = afterAnswer(m_state, {*right, *when});
        }
    }
    std::vector<DuePhrase> finish() {
        close();
        return std::move(m_phrases);
    }

private:
    void close() {
        if (!m_phrases.empty() && m_state.answered()) {
            m_phrases.back().box = m_state.box;
            m_phrases.back().due = m_state.due;
        } else if (!m_phrases.empty()) {
            m_phrases.pop_back();  // no answer of it could be read
        }
        m_state = {};
    }

    std::vector<DuePhrase> m_phrases;
    PhraseState m_state;
};

// A whole number as the engine gives it in text; nullopt for anything else (a fraction, a number
// too large, words, null): another program may have written the row.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Every answered phrase of one student with its state, read in one pass over the index.
std::vector<DuePhrase> answeredPhrases(const std::string& userDbPath, const std::string& name) {
    PhraseFolder folder;
    if (const AnswerSource& source = answerSource()) {
        if (const auto answers = source(name)) {
            for (const StoredAnswer& a : *answers) {
                folder.add(a.subjectFile, a.phrase, a.right, a.date, a.time);
            }
            return folder.finish();
        }
    }
    data::Connection connection(data::makeConnectionString(userDbPath, data::kTemplatePassword));
    data::ensureAnswersTable(connection);
    {
        data::RowReader rows(connection, kStudentAnswersSql, {name});
        while (rows.next()) {
            // A row that names no phrase is left out; one whose answer cannot be read counts as
            // one whose date cannot be read.
            const std::optional<long long> phrase = wholeNumber(rows.text(1));
            if (!phrase) {
                continue;
            }
            const std::optional<long long> right = wholeNumber(rows.text(2));
            folder.add(rows.text(0), *phrase,
                       right ? std::optional<bool>(*right != 0) : std::nullopt, rows.text(3),
                       rows.text(4));
        }
    }
    connection.close();
    return folder.finish();
}

bool earlier(const DuePhrase& a, const DuePhrase& b) {
    if (a.due != b.due) {
        return a.due < b.due;
    }
    if (a.subjectFile != b.subjectFile) {
        return a.subjectFile < b.subjectFile;
    }
    return a.phrase < b.phrase;
}

}  // namespace

void setAnswerSource(AnswerSource source) {
    answerSource() = std::move(source);
}

ReviewList duePhrases(const std::string& userDbPath, const std::string& name, LocalSeconds now,
                      int limit, const PhraseCheck& usable) {
    std::vector<DuePhrase> phrases = answeredPhrases(userDbPath, name);

    ReviewList list;
    list.answered = !phrases.empty();
    std::sort(phrases.begin(), phrases.end(), earlier);
    auto it = phrases.begin();
    for (; it != phrases.end() && it->due <= now; ++it) {
        if (!usable || usable(*it)) {
            ++list.dueCount;
            if (int(list.due.size()) < limit) {
                list.due.push_back(*it);
            }
        }
    }
    for (; it != phrases.end(); ++it) {
        if (!usable || usable(*it)) {
            list.nextDue = it->due;
            break;
        }
    }
    return list;
}

}  // namespace lrv::review
