#include "app/area/editors/graph_tab.h"

#include "app/process/area_state/view_context.h"
#include "fs/vault_path.h"
#include "ui/views/graph/graph_view.h"

namespace tavrik {
namespace {

class GraphTab final : public PluginView {
public:
    explicit GraphTab(GraphView view) : view_(std::move(view)) {}

    void show(AreaViewContext& ctx) override {
        if (!ctx.theme || !ctx.face || !ctx.note_index || !ctx.links) return;
        std::vector<OpenRequest> open;
        ViewContext graph_ctx{*ctx.theme, *ctx.face, *ctx.note_index, *ctx.links, std::nullopt, open};
        if (ctx.current_note) graph_ctx.current_note = ctx.current_note->native();
        view_.show_in(graph_ctx, ctx.column);
        // The graph names notes by their disk path; the pane opens vault paths.
        if (!ctx.vault_root) return;
        for (const OpenRequest& request : open) {
            if (std::optional<std::string> inside = vault_path_of(*ctx.vault_root, request.path))
                ctx.actions.push_back({ViewAction::Kind::Open, std::move(*inside)});
        }
    }

private:
    GraphView view_;
};

}  // namespace

std::unique_ptr<PluginView> make_graph_tab(std::string_view state) {
    return std::make_unique<GraphTab>(GraphView::from_state(state));
}

void register_graph_view_kind(std::vector<ViewKind>& kinds) {
    register_view_kind(kinds, graph_view_kind.id, graph_view_kind.title, make_graph_tab);
}

}  // namespace tavrik
