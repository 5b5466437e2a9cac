#pragma once
// CreditsModal: who made the game and what it ships with their licences. The frame follows the
// interface language; the body is fixed Chinese or English, chosen once when the panel is built.
#include "game/screens/documents/document_panel.h"

namespace qv {

class CreditsModal : public DocumentPanel {
  public:
    explicit CreditsModal(GameDataParts data);
    [[nodiscard]] const char* class_name() const override { return "CreditsModal"; }

  protected:
    void build() override;
};

}  // namespace qv
