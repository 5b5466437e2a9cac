/*
 * Makes shaders from text, files or named resources, and finds out from the text what each one
 * needs. load_file and load both end in from_code, and the constructor scans the code once, so the
 * flags are fixed from then on. The preparer and the source loader are shared by the whole process
 * and can be replaced.
 */
#include "platform/render/shader.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/io/resources.h"

namespace qv {

namespace {
// Atomic, so shaders made on different threads still get different ids; counting starts at 1.
std::atomic<uint64_t> g_next_shader{1};
// A static inside a function is built on first use, so it can be set during static initialisation
// in any order.
Shader::Preparer& preparer() {
    static Shader::Preparer fn;
    return fn;
}
Shader::SourceLoader& loader() {
    static Shader::SourceLoader fn;
    return fn;
}
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

Shader::Shader(std::string name, std::string code)
    : _name(std::move(name)), _code(std::move(code)), _id(g_next_shader++) {
    // u_screen or u_screen_blur as whole identifiers (u_screen_pixel_size does not count).
    for (size_t at = _code.find("u_screen"); at != std::string::npos; at = _code.find("u_screen", at + 1)) {
        // 8 is the length of "u_screen"; at the end of the code a space stands in for the next
        // character.
        const size_t after = at + 8;
        const char next = after < _code.size() ? _code[after] : ' ';
        const bool ident = std::isalnum(static_cast<unsigned char>(next)) || next == '_';
        // u_screen sets both flags, u_screen_blur only _reads_screen, and u_screen_pixel_size
        // neither.
        if (!ident || _code.compare(after, 5, "_blur") == 0) _reads_screen = true;
        if (!ident) _reads_sharp = true;
    }
    // A plain text search: a mention inside a GLSL comment counts as well.
    _reads_local =
        _code.find("local_position") != std::string::npos || _code.find("v_local") != std::string::npos;
}

void Shader::set_preparer(Preparer p) {
    preparer() = std::move(p);
}

bool Shader::prepare(const Shader& shader) {
    return preparer() ? preparer()(shader) : true;
}

std::shared_ptr<Shader> Shader::from_code(std::string name, std::string code) {
    return std::make_shared<Shader>(std::move(name), std::move(code));
}

std::shared_ptr<Shader> Shader::load_file(const std::string& path) {
    auto code = read_file(path);
    if (!code) {
        log_warning("无法加载着色器: " + path);
        return nullptr;
    }
    return from_code(path, std::move(*code));
}

std::shared_ptr<Shader> Shader::load(std::string_view resource_name) {
    // A loader that is set replaces the packaged resources entirely; when it returns nothing, they
    // are not tried.
    std::optional<std::string> code =
        loader() ? loader()(resource_name) : Resources::read_text(resource_name);
    if (!code) {
        log_warning("无法加载着色器: " + std::string(resource_name));
        return nullptr;
    }
    return from_code(std::string(resource_name), std::move(*code));
}

void Shader::set_source_loader(SourceLoader fn) {
    loader() = std::move(fn);
}

}  // namespace qv
