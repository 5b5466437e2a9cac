#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/variant.h"

namespace qv {
namespace {

// The dict against a plain list of pairs through sets, replacements and erases on both sides of the
// size where it starts keeping an index.
TEST(VariantDict, StaysInOrderAndFindsEveryKeyAcrossTheIndexThreshold) {
    VariantDict dict;
    std::vector<std::pair<std::string, int64_t>> model;
    auto model_set = [&](const std::string& k, int64_t v) {
        for (auto& [mk, mv] : model)
            if (mk == k) return void(mv = v);
        model.emplace_back(k, v);
    };
    auto model_erase = [&](const std::string& k) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].first == k) return void(model.erase(model.begin() + static_cast<ptrdiff_t>(i)));
    };
    auto check = [&] {
        ASSERT_EQ(dict.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(dict.key_at(i), model[i].first);
            const Variant* v = dict.find(model[i].first);
            ASSERT_NE(v, nullptr) << model[i].first;
            ASSERT_EQ(v->as_int(), model[i].second) << model[i].first;
        }
        EXPECT_FALSE(dict.has("absent"));
    };
    for (int64_t i = 0; i < 40; ++i) {
        const std::string k = "k" + std::to_string(i % 23);
        dict.set(k, i);
        model_set(k, i);
        check();
        if (i % 7 == 3) {
            const std::string gone = "k" + std::to_string(i / 2);
            const size_t before = model.size();
            model_erase(gone);
            EXPECT_EQ(dict.erase(gone), model.size() != before);
            check();
        }
    }
    // Erasing through a view of the stored key itself.
    const std::string first = dict.key_at(0);
    EXPECT_TRUE(dict.erase(std::string_view(dict.key_at(0))));
    model_erase(first);
    check();
    // A copy has its own index.
    VariantDict copy = dict;
    copy.set(model.back().first, int64_t{-1});
    check();
    EXPECT_EQ(copy.find(model.back().first)->as_int(), -1);
    dict.clear();
    EXPECT_EQ(dict.find("k5"), nullptr);
    dict.set("k5", 5);
    EXPECT_EQ(dict.size(), 1u);
}

}  // namespace
}  // namespace qv
