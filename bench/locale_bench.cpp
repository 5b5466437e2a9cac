// Text lookups: the judgment pop-ups call t() during play, and a language switch re-translates a screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/services/locale.h"
#include "game/text/text_target.h"

namespace {

// Times text lookups in a Locale, plain and with a number formatted in, then a language switch
// followed by a retranslation of a tree of bound labels; the label here only stores its text, so
// no drawing is timed.
class BenchLabel : public qv::Node, public qv::TextTarget {
  public:
    using Node::Node;
    void set_text(std::string_view text) override { _text.assign(text); }

  private:
    std::string _text;
};

void BM_LookupPlain(benchmark::State& state) {
    qv::Locale locale;
    locale.set_language(qv::Locale::LANGS[static_cast<size_t>(state.range(0))].code, false);
    for (auto _ : state) benchmark::DoNotOptimize(locale.judge_name(1));
}
BENCHMARK(BM_LookupPlain)->Arg(0)->Arg(2)->Arg(10);  // zh, mixed (longest chain), th

void BM_LookupFormatted(benchmark::State& state) {
    qv::Locale locale;
    locale.set_language("mixed", false);
    int combo = 0;
    // The number grows before each lookup (25, 50, 75), so no two successive passes format the
    // same text.
    for (auto _ : state) benchmark::DoNotOptimize(locale.t("judge.combo", combo += 25));
}
BENCHMARK(BM_LookupFormatted);

void BM_RetranslateScreen(benchmark::State& state) {
    qv::Locale locale;
    qv::Node root("Screen");
    // Each label sits inside its own box, which puts 400 nodes under the root, half of them bound.
    for (int i = 0; i < 200; ++i) {
        auto* box = root.make_child<qv::Node>("Box" + std::to_string(i));
        locale.bind_label(box->make_child<BenchLabel>("Label"), "settings.fx_desc");
    }
    bool flip = false;
    for (auto _ : state) {
        // The first pass picks "de", the second "ja", so each pass leaves the language the
        // previous one set.
        locale.set_language((flip = !flip) ? "de" : "ja", false);
        locale.retranslate_tree(&root);
    }
}
BENCHMARK(BM_RetranslateScreen);

}  // namespace
BENCHMARK_MAIN();
