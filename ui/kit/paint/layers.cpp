#include "ui/kit/paint/layers.h"

#include <memory>

#include <imgui_internal.h>

#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

struct TooltipLayer {
    std::unique_ptr<ImDrawList> list;
    std::uint64_t pass = 0;
};

TooltipLayer& tooltip_layer() {
    GuiContext& g = gui();
    auto& layer = g.memory().get_or_insert<TooltipLayer>(make_id("tavrik-tooltip-layer"));
    if (!layer.list) layer.list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    if (layer.pass != g.pass()) {
        layer.pass = g.pass();
        layer.list->_ResetForNewFrame();
        layer.list->PushTexture(ImGui::GetIO().Fonts->TexRef);
        layer.list->PushClipRectFullScreen();
        layer.list->_OwnerName = "tooltip";
    }
    return layer;
}

}  // namespace

ImDrawList* layer_painter(Layer layer) {
    switch (layer) {
    case Layer::Background: return ImGui::GetBackgroundDrawList();
    case Layer::Middle: return ImGui::GetWindowDrawList();
    case Layer::Foreground: return ImGui::GetForegroundDrawList();
    case Layer::Tooltip: return tooltip_layer().list.get();
    }
    return ImGui::GetWindowDrawList();
}

void collect_draw_data(FrameDrawData& out) {
    out.lists.clear();
    ImDrawData* base = ImGui::GetDrawData();
    out.data = ImDrawData();
    if (base) {
        out.data = *base;
        for (int i = 0; i < base->CmdListsCount; ++i) out.lists.push_back(base->CmdLists[i]);
    }
    GuiContext* g = gui_if_any();
    if (g) {
        auto* layer = g->memory().get<TooltipLayer>(make_id("tavrik-tooltip-layer"));
        if (layer && layer->list && layer->pass == g->pass() && !layer->list->CmdBuffer.empty() &&
            layer->list->VtxBuffer.Size > 0) {
            out.lists.push_back(layer->list.get());
            out.data.TotalVtxCount += layer->list->VtxBuffer.Size;
            out.data.TotalIdxCount += layer->list->IdxBuffer.Size;
        }
    }
    out.data.CmdLists.clear();
    for (ImDrawList* list : out.lists) out.data.CmdLists.push_back(list);
    out.data.CmdListsCount = static_cast<int>(out.lists.size());
}

}  // namespace tavrik
