/*
 * Turns resource names into paths under one process-wide root, and reads or lists the files there.
 * A name is checked as text alone, then joined to the root: read_bytes goes through read_text and
 * that through path_of, while exists and list_files do their own check. The root sits behind a
 * mutex and is searched for on first use if still unset. That search sees no command line, so a
 * root chosen by flag must be set before the lookups meant to use it.
 */
#include "platform/io/resources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/log.h"
#include "platform/io/file_system.h"

namespace qv {
namespace {

std::mutex g_mutex;
std::string g_root;

bool is_dir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string executable_dir() {
    std::error_code ec;
    // The link names the running binary, so the result does not depend on the working directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool is_valid_folder(std::string_view name) {
    return name.empty() || Resources::is_valid_name(name);
}

}  // namespace

std::string Resources::find_root(std::span<const std::string> args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Searching from position 0 tests the prefix only, and 15 is its length:
        // "--resource-dir=/opt/res" gives "/opt/res". Flag and environment values are returned
        // without checking that the folder exists.
        if (a.rfind("--resource-dir=", 0) == 0) return a.substr(15);
        if (a == "--resource-dir" && i + 1 < args.size()) return args[i + 1];
    }
    if (const char* env = std::getenv("QV_RESOURCE_DIR"); env && env[0]) return env;
    if (const std::string beside = executable_dir() + "/res"; is_dir(beside)) return beside;
#ifdef QV_DEV_RESOURCE_DIR
    if (is_dir(QV_DEV_RESOURCE_DIR)) return QV_DEV_RESOURCE_DIR;
#endif
    return executable_dir() + "/res";
}

void Resources::set_root(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::lock_guard lock(g_mutex);
    g_root = std::move(root);
}

std::string Resources::root() {
    std::lock_guard lock(g_mutex);
    // Searching under the lock lets concurrent first callers share one result. find_root must
    // therefore never call root(), which would lock the same mutex twice.
    if (g_root.empty()) g_root = find_root({});
    return g_root;
}

bool Resources::is_valid_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find(':') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        // "a//b" and "a/" both end up here with an empty segment: after a final slash, start
        // equals the size, where substr gives an empty view instead of throwing.
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> Resources::path_of(std::string_view name) {
    if (!is_valid_name(name)) {
        log_warning("resource name refused (absolute, \"..\" or a scheme): " + std::string(name));
        return std::nullopt;
    }
    return root() + "/" + std::string(name);
}

bool Resources::exists(std::string_view name) {
    // Bypasses path_of so that probing a bad name logs nothing.
    if (!is_valid_name(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root() + "/" + std::string(name), ec);
}

std::optional<std::string> Resources::read_text(std::string_view name) {
    const auto path = path_of(name);
    if (!path) return std::nullopt;
    std::string error;
    // Always the real file system: the packaged files are never a test's fake user folder.
    auto text = FileSystem::os().read(*path, &error);
    if (!text) log_warning("cannot read resource " + std::string(name) + ": " + error);
    return text;
}

std::optional<std::vector<uint8_t>> Resources::read_bytes(std::string_view name) {
    auto text = read_text(name);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::vector<std::string> Resources::list_files(std::string_view folder) {
    std::vector<std::string> names;
    if (!is_valid_folder(folder)) {
        log_warning("resource folder refused (absolute, \"..\" or a scheme): " + std::string(folder));
        return names;
    }
    const std::string path = folder.empty() ? root() : root() + "/" + std::string(folder);
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, since the error_code forms do not throw.
    // The separate type_ec lets one failing entry be skipped without ending the loop.
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qv
