/*
 * Turns path text into files under a root in two stages. The text is first split and normalized
 * without touching the disk; the result is then resolved through the file system, links included,
 * and compared with the resolved root. Template lookup and folder listing share that second stage,
 * so both apply one rule to links and non-regular files, and each words the outcome in its own
 * messages.
 */
#include "platform/content/ContentPath.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/content/ContentError.h"

namespace wy::content {

// "~" is escaped as well, so that the keys "~1" and "/" stay distinct: they give "~01" and "~1".
std::string PointerStep(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The steps are views into the caller's text, which must outlive them. "a//./b/" gives "a" and
// "b"; ".." is kept for the caller to judge.
std::vector<std::string_view> PathSteps(std::string_view path) {
    std::vector<std::string_view> steps;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        // Without the npos case, npos + 1 would wrap to 0 and the last step would be read forever.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!step.empty() && step != ".") steps.push_back(step);
    }
    return steps;
}

bool NormalizeRelativePath(std::string_view path, std::string_view what, std::string& normalized,
                           std::string& error) {
    std::string quoted = Quote(path);
    std::string name(what);
    if (path.empty()) {
        error = name + " path is empty";
        return false;
    }
    // Tested on the raw text, because PathSteps drops the empty step before a leading "/" and "/a"
    // would pass as "a". The colon test catches drive forms such as "C:x".
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) {
        error = name + " path " + quoted + " is absolute; paths are relative to the content root";
        return false;
    }
    if (path.find('\\') != std::string_view::npos) {
        error = name + " path " + quoted + " uses \"\\\"; use \"/\"";
        return false;
    }
    // `path` must not view `normalized`, which is emptied before the steps are read. A refusal
    // from here on can leave some steps in it, so it only counts when the result is true.
    normalized.clear();
    for (std::string_view step : PathSteps(path)) {
        if (step == "..") {
            error = name + " path " + quoted + " leaves the content root (\"..\")";
            return false;
        }
        if (!normalized.empty()) normalized += '/';
        normalized += step;
    }
    // Paths such as "." or "./" are not empty but have no steps left.
    if (normalized.empty()) {
        error = name + " path " + quoted + " names no file";
        return false;
    }
    return true;
}

bool NormalizeContentPath(std::string_view path, std::string& normalized, std::string& error) {
    // One suffix is removed because LocateContentFile adds one back: "a.json.json" becomes
    // "a.json" and still leads to the file "a.json.json".
    if (path.ends_with(".json")) path.remove_suffix(5);
    return NormalizeRelativePath(path, "template", normalized, error);
}

RootedPath ResolveUnderRoot(const std::filesystem::path& root, const std::string& relative,
                            std::filesystem::path& file, std::string& detail) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // weakly_canonical follows links but accepts a tail that doesn't exist, so an absent file ends
    // as Missing, not as an error. The root is resolved too; otherwise a root reached through a
    // link would share no beginning with its own files.
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        detail = "content root \"" + root.string() + "\" cannot be read: " + ec.message();
        return RootedPath::RootUnreadable;
    }
    file = fs::weakly_canonical(base / relative, ec);
    if (ec) {
        detail = ec.message();
        return RootedPath::Unreadable;
    }
    // Compared step by step, not as text: "/content2/a" begins with the characters of "/content"
    // but is not inside it.
    auto [rootEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    // A trailing empty step of the root ("dir/") matches anything.
    bool inside = rootEnd == base.end() || (std::next(rootEnd) == base.end() && rootEnd->empty());
    // A file path that is used up along with the root is the root itself, which counts as Outside.
    if (!inside || fileIt == file.end()) return RootedPath::Outside;
    if (!fs::is_regular_file(file, ec)) return RootedPath::Missing;
    return RootedPath::Found;
}

bool LocateContentFile(const std::filesystem::path& root, const std::string& normalized,
                       std::filesystem::path& file, std::string& error) {
    std::filesystem::path candidate;
    std::string detail;
    switch (ResolveUnderRoot(root, normalized + ".json", candidate, detail)) {
        case RootedPath::Found:
            file = candidate;
            return true;
        case RootedPath::RootUnreadable:
            error = detail;
            return false;
        case RootedPath::Unreadable:
            error = "template \"" + normalized + "\" cannot be read: " + detail;
            return false;
        case RootedPath::Outside:
            error = "template \"" + normalized + "\" leads outside the content root (to \"" +
                    candidate.string() + "\")";
            return false;
        case RootedPath::Missing: {
            // A pipe or a device would block or never end: only regular files are read.
            std::error_code ec;
            // Missing covers both an absent file and one of another kind, such as a folder; this
            // tells them apart for the message.
            if (std::filesystem::exists(candidate, ec))
                error = "template \"" + normalized + "\" is not a regular file";
            else
                error = "template \"" + normalized + "\" does not exist (no " + normalized + ".json)";
            return false;
        }
    }
    return false;
}

std::vector<ListedFile> ListContentFolder(const std::filesystem::path& root, std::string_view folder,
                                          std::string_view extension, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<ListedFile> out;
    std::error_code ec;
    const fs::path dir = root / folder;
    // Returns with `error` untouched, so an absent folder looks the same as an empty one.
    if (!fs::is_directory(dir, ec)) return out;
    auto matches = [&](const fs::path& p) {
        std::string ext = p.extension().string();
        return ext.size() == extension.size() &&
               std::equal(ext.begin(), ext.end(), extension.begin(), [](char a, char b) {
                   // std::tolower is undefined for negative values, which a plain char can hold
                   // for bytes above 127.
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    // Entries are chosen by name alone, so a folder called "x.wav" is listed too and gets a
    // problem below instead of being passed over.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (matches(it->path()))
            out.push_back({std::string(folder) + "/" + it->path().filename().string(), {}, {}});
    // Entries read before the failure are kept and still resolved.
    if (ec) error = "cannot list \"" + dir.string() + "\": " + ec.message();
    // Directory order is unspecified; sorting makes the result the same from run to run.
    std::sort(out.begin(), out.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.relative < b.relative; });
    for (ListedFile& listed : out) {
        std::string detail;
        switch (ResolveUnderRoot(root, listed.relative, listed.file, detail)) {
            case RootedPath::Found:
                break;
            case RootedPath::Outside:
                listed.problem = "leads outside the content root (to \"" + listed.file.string() + "\")";
                break;
            case RootedPath::Missing:
                listed.problem = "is not a file";
                break;
            default:
                listed.problem = "cannot be read: " + detail;
                break;
        }
    }
    return out;
}

}  // namespace wy::content
