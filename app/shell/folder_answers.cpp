#include "shell/folder_answers.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool folder = false;
    Clock::time_point asked = Clock::now();
};

// The questions not answered yet, by path. Made once and never destroyed: a thread held by a
// file system that does not answer may only come back while the process ends.
struct OpenQuestions {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Question>> byPath;
};
OpenQuestions& openQuestions() {
    static OpenQuestions* const open = new OpenQuestions;
    return *open;
}

void forget(const std::string& path, const std::shared_ptr<Question>& question) {
    OpenQuestions& open = openQuestions();
    std::lock_guard lock(open.mutex);
    const auto it = open.byPath.find(path);
    if (it != open.byPath.end() && it->second == question) open.byPath.erase(it);
}

std::shared_ptr<Question> ask(const std::string& path) {
    OpenQuestions& open = openQuestions();
    std::lock_guard lock(open.mutex);
    std::shared_ptr<Question>& question = open.byPath[path];
    if (question) return question;
    question = std::make_shared<Question>();
    try {
        std::thread([path, question] {
            struct stat st {};
            const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            // The volume is asked too, as the drive list asks it next: a file system can
            // answer for a folder from what it keeps and still not answer for itself.
            struct statvfs volume {};
            if (folder) ::statvfs(path.c_str(), &volume);
            // Out of the open questions before anyone hears the answer: a question asked after
            // that must look again, not take this answer, which may no longer hold.
            forget(path, question);
            {
                std::lock_guard answer(question->mutex);
                question->folder = folder;
                question->done = true;
            }
            question->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to ask with: the folder reads as not there, at once.
        std::shared_ptr<Question> unasked = std::move(question);
        open.byPath.erase(path);
        unasked->done = true;
        return unasked;
    }
    return question;
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

namespace {

std::shared_ptr<Question> answered(const QString& path) {
    const std::shared_ptr<Question> question = ask(localPath(path));
    std::unique_lock lock(question->mutex);
    question->answered.wait_until(lock, question->asked + kFolderAnswerBound, [&] { return question->done; });
    return question;
}

}  // namespace

bool FolderAnswers(const QString& path) {
    if (path.isEmpty()) return false;
    const std::shared_ptr<Question> question = answered(path);
    std::lock_guard lock(question->mutex);
    return question->done && question->folder;
}

bool FolderResponds(const QString& path) {
    if (path.isEmpty()) return true;
    const std::shared_ptr<Question> question = answered(path);
    std::lock_guard lock(question->mutex);
    return question->done;
}

void FolderAskAhead(const QStringList& paths) {
    for (const QString& path : paths)
        if (!path.isEmpty()) ask(localPath(path));
}
