#pragma once
// LegalModal: the privacy policy, the user agreement and the age notice on three tabs, with links to
// the hosted documents. Its frame is fixed Chinese; only the documents follow the language, taken anew
// at every tab selection.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/screens/documents/document_panel.h"

namespace qv {

class Button;

class LegalModal : public DocumentPanel {
  public:
    struct TabEntry {
        std::string_view id;
        std::string_view label;
    };
    static constexpr std::array<TabEntry, 3> LEGAL_TABS = {
        {{"privacy", "隐私政策"}, {"terms", "用户协议"}, {"guardian", "适龄提示"}}};

    // Link addresses: the build configuration's by default; an empty one hides its button.
    explicit LegalModal(GameDataParts data);
    LegalModal(GameDataParts data, std::string privacy_url, std::string terms_url);
    [[nodiscard]] const char* class_name() const override { return "LegalModal"; }

    void select_tab(std::string_view id);
    [[nodiscard]] const std::string& active_tab() const { return _active; }
    [[nodiscard]] QuorvaleButton* tab_button(int i) const;
    [[nodiscard]] QuorvaleButton* privacy_link() const { return _privacy_link.get(); }
    [[nodiscard]] QuorvaleButton* terms_link() const { return _terms_link.get(); }

  protected:
    void build() override;

  private:
    std::string _privacy_url, _terms_url;
    std::string _active = "privacy";
    std::vector<WeakRef<QuorvaleButton>> _tabs;
    WeakRef<QuorvaleButton> _privacy_link, _terms_link;
};

}  // namespace qv
