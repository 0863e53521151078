/*
 * Derives a copy of a line style with another shrink group, remembering the latest result so that
 * repeated requests share it.
 */
#include "engine/render/PrismLineRenderer.h"

namespace eng {

std::shared_ptr<const PrismLineStyle> ShrinkingStyle(const std::shared_ptr<const PrismLineStyle>& style,
                                                     const std::shared_ptr<const ShrinkGroup>& group) {
    if (!style || style->shrink == group) return style;
    // The last one made, held weakly: the lines that draw with it keep it.
    static const PrismLineStyle* lastFrom = nullptr;
    static std::weak_ptr<const PrismLineStyle> lastFromAlive;
    static std::weak_ptr<const ShrinkGroup> lastGroup;
    static std::weak_ptr<const PrismLineStyle> lastMade;
    // A new style can reuse a dead one's address, so the pointer match counts only while the weak
    // reference lives.
    if (lastFrom == style.get() && !lastFromAlive.expired() && lastGroup.lock() == group)
        if (auto made = lastMade.lock()) return made;
    // Asking for groups A, B, then A again copies three times, since one result is remembered.
    auto made = std::make_shared<PrismLineStyle>(*style);
    made->shrink = group;
    lastFrom = style.get();
    lastFromAlive = style;
    lastGroup = group;
    lastMade = made;
    return made;
}

} // namespace eng
