// The shaders the game ships compile and link on this GL. At play time a refused shader is only
// logged and its items drawn plainly, so without this check a broken shader would go unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/shader.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

class GlShaderCompileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { gl.open(64, 64); }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        Resources::set_root(QV_TEST_RESOURCE_DIR);
    }
    void TearDown() override { Resources::set_root(""); }
    static std::string messages(const LogCapture& log) {
        std::string all;
        for (const LogCapture::Entry& e : log.entries()) all += "\n  " + e.message;
        return all;
    }
    static inline test::GlTestContext gl;
};

TEST_F(GlShaderCompileTest, EveryPackagedShaderCompilesAndLinks) {
    // Read back from the packaged resources, the way the game loads them; the source folder only
    // says which files must be there, so a file missing from the package fails too.
    std::set<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(QV_SOURCE_DIR "/shaders"))
        if (entry.path().extension() == ".glsl") expected.insert(entry.path().filename().string());
    ASSERT_FALSE(expected.empty());
    std::set<std::string> packaged;
    for (const std::string& file : Resources::list_files("shaders"))
        if (file.ends_with(".glsl")) packaged.insert(file);
    EXPECT_EQ(packaged, expected);

    for (const std::string& file : expected) {
        LogCapture log;
        const auto shader = Shader::load("shaders/" + file);
        ASSERT_TRUE(shader) << file << messages(log);
        EXPECT_TRUE(gl.backend()->prepare(*shader)) << file << messages(log);
    }
}

TEST_F(GlShaderCompileTest, PrepareReportsCompileAndLinkFailures) {
    struct Case {
        const char* name;
        const char* code;
        const char* logged;  // the warning that names the failing step
    };
    const Case cases[] = {
        {"bad_compile", "vec4 shade(vec4 c) { return c * missing_value; }", "着色器编译失败 bad_compile"},
        // Compiles alone, but the function it calls is declared and never defined.
        {"bad_link", "float fade(float x);\nvec4 shade(vec4 c) { return c * fade(c.a); }",
         "着色器链接失败 bad_link"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(gl.backend()->prepare(*Shader::from_code(c.name, c.code))) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name << messages(log);
    }
    const auto good = Shader::from_code("good", "vec4 shade(vec4 c) { return c.bgra; }");
    EXPECT_TRUE(gl.backend()->prepare(*good));
}

TEST_F(GlShaderCompileTest, EachLoadOfAShaderSharesOneProgram) {
    // Every load of a file is a new shader object; the program is built once for its code.
    const size_t before = gl.backend()->program_count();
    const std::string code = "vec4 shade(vec4 c) { return c.rrba; }";
    const auto a = Shader::from_code("shaders/same.glsl", code);
    const auto b = Shader::from_code("shaders/same.glsl", code);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->id(), b->id());
    EXPECT_TRUE(gl.backend()->prepare(*a));
    EXPECT_TRUE(gl.backend()->prepare(*b));
    EXPECT_EQ(gl.backend()->program_count(), before + 1);
    const auto other = Shader::from_code("other", "vec4 shade(vec4 c) { return c.gbra; }");
    EXPECT_TRUE(gl.backend()->prepare(*other));
    EXPECT_EQ(gl.backend()->program_count(), before + 2);
}

}  // namespace
}  // namespace qv
