/*
 * Lays children out in a grid by measuring them and then giving each one a cell. The minimum size
 * and the sort run the same measurement over the sortable children, so both agree on the rows and
 * columns. Only the sort spreads spare room, and it fills the cells row by row in list order.
 */
#include "platform/ui/grid_container.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

struct GridMetrics {
    std::vector<float> col_w, row_h;
    std::vector<bool> col_expand, row_expand;
};

// Rows round up: 5 children in 2 columns make (5 + 1) / 2 = 3 rows. Columns never outnumber the
// children, so 2 children in 4 columns get 2 columns and no gaps for empty ones.
void measure(const std::vector<Control*>& kids, int columns, GridMetrics& m) {
    const size_t cols = static_cast<size_t>(std::max(1, columns));
    const size_t rows = (kids.size() + cols - 1) / cols;
    m.col_w.assign(std::min(cols, kids.size()), 0.0f);
    m.col_expand.assign(m.col_w.size(), false);
    m.row_h.assign(rows, 0.0f);
    m.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        const Vec2 cm = kids[i]->get_combined_minimum_size();
        m.col_w[c] = std::max(m.col_w[c], cm.x);
        m.row_h[r] = std::max(m.row_h[r], cm.y);
        if (kids[i]->h_size_flags() & SIZE_EXPAND) m.col_expand[c] = true;
        if (kids[i]->v_size_flags() & SIZE_EXPAND) m.row_expand[r] = true;
    }
}

// Spreads the spare room over the expanding lines, never shrinking one below its minimum.
void expand(std::vector<float>& sizes, const std::vector<bool>& flags, float available) {
    float fixed = 0.0f;
    std::vector<bool> grow = flags;
    // A line whose minimum exceeds the equal share is frozen and the rest share again. With 100
    // available and minimums 70, 10 and 10, the share of 33.3 freezes the first, then (100 - 70) /
    // 2 gives the others 15. Each repeat freezes at least one line, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        fixed = 0.0f;
        int n = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (grow[i])
                ++n;
            else
                fixed += sizes[i];
        }
        if (n == 0) return;
        const float share = (available - fixed) / static_cast<float>(n);
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (grow[i] && share < sizes[i]) {
                grow[i] = false;
                again = true;
            }
        }
        if (!again) {
            float error = 0.0f;
            for (size_t i = 0; i < sizes.size(); ++i) {
                if (!grow[i]) continue;
                // Sizes are whole pixels and the cut fraction is carried on: two lines at 33.5
                // become 33 and 34.
                const float exact = share + error;
                sizes[i] = std::floor(exact);
                error = exact - sizes[i];
            }
        }
    }
}

}  // namespace

void GridContainer::set_columns(int columns) {
    _columns = std::max(1, columns);
    update_minimum_size();
    queue_sort();
}

Vec2 GridContainer::_get_minimum_size() const {
    std::vector<Control*> kids;
    sortable_children(kids);
    GridMetrics m;
    measure(kids, _columns, m);
    const float hs = static_cast<float>(get_theme_constant("h_separation"));
    const float vs = static_cast<float>(get_theme_constant("v_separation"));
    Vec2 out;
    for (float w : m.col_w) out.x += w;
    for (float h : m.row_h) out.y += h;
    // The test also keeps the unsigned size() - 1 from wrapping when there are no children.
    if (m.col_w.size() > 1) out.x += hs * static_cast<float>(m.col_w.size() - 1);
    if (m.row_h.size() > 1) out.y += vs * static_cast<float>(m.row_h.size() - 1);
    return out;
}

void GridContainer::_sort_children() {
    std::vector<Control*> kids;
    sortable_children(kids);
    // The gap counts below subtract 1 from unsigned sizes, so they need at least one row and
    // column.
    if (kids.empty()) return;
    GridMetrics m;
    measure(kids, _columns, m);
    const float hs = static_cast<float>(get_theme_constant("h_separation"));
    const float vs = static_cast<float>(get_theme_constant("v_separation"));
    expand(m.col_w, m.col_expand, size().x - hs * static_cast<float>(m.col_w.size() - 1));
    expand(m.row_h, m.row_expand, size().y - vs * static_cast<float>(m.row_h.size() - 1));
    const size_t cols = m.col_w.size();
    float y = 0.0f;
    for (size_t r = 0; r < m.row_h.size(); ++r) {
        float x = 0.0f;
        for (size_t c = 0; c < cols; ++c) {
            const size_t i = r * cols + c;
            if (i >= kids.size()) break;
            fit_child_in_rect(kids[i], {x, y, m.col_w[c], m.row_h[r]});
            x += m.col_w[c] + hs;
        }
        y += m.row_h[r] + vs;
    }
}

}  // namespace qv
