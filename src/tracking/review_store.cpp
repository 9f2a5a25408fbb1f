#include "tracking/review_store.h"

#include <algorithm>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/row_reader.h"

namespace lrv::review {

namespace {

// Every answered phrase of one student with its state, read in one pass over the index: the rows
// come phrase by phrase, each phrase's answers in the order they were recorded.
std::vector<DuePhrase> answeredPhrases(data::Connection& connection, const std::string& name) {
    data::RowReader rows(connection, kStudentAnswersSql, {name});
    std::vector<DuePhrase> phrases;
    PhraseState state;
    auto close = [&phrases, &state] {
        if (!phrases.empty() && state.answered()) {
            phrases.back().box = state.box;
            phrases.back().due = state.due;
        } else if (!phrases.empty()) {
            phrases.pop_back();  // no answer of it could be read
        }
        state = {};
    };
    while (rows.next()) {
        const std::string_view file = rows.text(0);
        const long long phrase = rows.number(1);
        if (phrases.empty() || phrases.back().phrase != phrase ||
            phrases.back().subjectFile != file) {
            close();
            phrases.push_back({std::string(file), phrase, 0, 0});
        }
        if (const auto when = parseLocal(rows.text(3), rows.text(4))) {
            state = afterAnswer(state, {rows.number(2) != 0, *when});
        }
    }
    close();
    return phrases;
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

ReviewList duePhrases(const std::string& userDbPath, const std::string& name, LocalSeconds now,
                      int limit, const PhraseCheck& usable) {
    data::Connection connection(data::makeConnectionString(userDbPath, data::kTemplatePassword));
    data::ensureAnswersTable(connection);
    std::vector<DuePhrase> phrases = answeredPhrases(connection, name);
    connection.close();

    ReviewList list;
    list.answered = !phrases.empty();
    std::sort(phrases.begin(), phrases.end(), earlier);
    auto it = phrases.begin();
    for (; it != phrases.end() && it->due <= now; ++it) {
        if (int(list.due.size()) < limit && (!usable || usable(*it))) {
            list.due.push_back(*it);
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
