// A vocabulary file opened, and its items read by the item rule.
#include "vocabulary/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/fatal.h"

namespace vm {

namespace {

constexpr int kCtrlZ = 26;  // ends the file wherever it stands
constexpr int kEnd = -1;

// Counts the line ends of the bytes taken: CR LF, a lone CR, a lone LF.
void countLineEnd(TextFile& file, int c) {
    if (file.previous == '\r') {
        if (c == '\n') {
            ++file.returnFeeds;
        } else {
            ++file.loneReturns;
        }
    } else if (c == '\n') {
        ++file.loneFeeds;
    }
    if (c == '\r' || (c == '\n' && file.previous != '\r')) ++file.line;
    file.previous = c;
}

// The next byte of the file without taking it; NUL bytes are dropped, a Ctrl-Z is the end.
int peekByte(TextFile& file) {
    while (file.lookahead == -2) {
        if (file.atEnd) {
            file.lookahead = kEnd;
            break;
        }
        if (++file.uncheckedBytes >= kBytesPerEndCheck) {
            file.uncheckedBytes = 0;
            if (file.devices != nullptr) file.devices->checkForEnd();
        }
        int c = std::fgetc(file.stream.get());
        if (c == EOF || c == kCtrlZ) {
            file.atEnd = true;
            file.lookahead = kEnd;
        } else if (c != 0) {
            file.lookahead = c;
        }
    }
    return file.lookahead;
}

int takeByte(TextFile& file) {
    int c = peekByte(file);
    if (c != kEnd) {
        file.lookahead = -2;
        countLineEnd(file, c);
    }
    return c;
}

// After a carriage return: the line feed that directly follows it belongs to the line end.
void takeLineFeedAfterReturn(TextFile& file) {
    if (peekByte(file) == '\n') takeByte(file);
}

// Outside quotes a line feed that does not follow a carriage return is dropped, and so is a
// carriage return right behind it. Returns true when it dropped something.
bool dropStrayLineFeed(TextFile& file) {
    if (peekByte(file) != '\n') return false;
    takeByte(file);
    if (peekByte(file) == '\r') takeByte(file);
    return true;
}

std::string readQuotedItem(TextFile& file) {
    std::string item;
    const long opened = file.line;
    int c = takeByte(file);
    for (; c != kEnd && c != '"'; c = takeByte(file)) {
        item += static_cast<char>(c);
    }
    if (c == kEnd) file.unclosedQuoteLine = opened;
    while (peekByte(file) == ' ') takeByte(file);
    if (peekByte(file) == ',') {
        takeByte(file);
    } else if (peekByte(file) == '\r') {
        takeByte(file);
        takeLineFeedAfterReturn(file);
    }
    return item;
}

std::string readPlainItem(TextFile& file) {
    std::string item;
    for (;;) {
        if (dropStrayLineFeed(file)) continue;
        int c = takeByte(file);
        if (c == kEnd || c == ',') break;
        if (c == '\r') {
            takeLineFeedAfterReturn(file);
            break;
        }
        item += static_cast<char>(c);
    }
    std::size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Trimmed in place: an item can be as large as the file, and is never held twice.
    item.erase(item.find_last_not_of(' ') + 1);
    item.erase(0, first);
    return item;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TextFile openForReading(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!isFolder(folder)) fatalStop("Path not found", FatalPlace::folderMissing);

    // What is checked is what was opened: the name may have changed hands in between.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) fatalStop("File not found", FatalPlace::fileMissing);
        fatalStop("Path/File access error", FatalPlace::fileUnopenable);
    }
    const auto refuse = [descriptor](FatalPlace place) {
        ::close(descriptor);
        fatalStop("Path/File access error", place);
    };
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) refuse(FatalPlace::fileStatusUnreadable);
    if (!S_ISREG(info.st_mode)) refuse(FatalPlace::notAPlainFile);
    if (info.st_size > kLargestVocabularyFile) refuse(FatalPlace::fileTooLarge);
    // A regular file is read as any other: its reads wait.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);

    TextFile file;
    file.stream.reset(::fdopen(descriptor, "rb"));
    if (!file.stream) refuse(FatalPlace::fileUnopenable);
    return file;
}

std::string readItem(TextFile& file) {
    for (;;) {
        if (peekByte(file) == ' ') {
            takeByte(file);
        } else if (!dropStrayLineFeed(file)) {
            break;
        }
    }
    ++file.items;
    file.itemLine = file.line;
    if (peekByte(file) == kEnd) fatalStop("Input past end of file", FatalPlace::readPastEnd);
    if (peekByte(file) == '"') {
        takeByte(file);
        return readQuotedItem(file);
    }
    return readPlainItem(file);
}

void closeFile(TextFile& file) {
    file.stream.reset();
    file.lookahead = -2;
    file.atEnd = true;
}

bool isTerminator(const std::string& item) { return item == "*"; }

}  // namespace vm
