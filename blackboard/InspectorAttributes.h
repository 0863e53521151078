#pragma once
// Editor-only annotations on a component's fields: they show a note to the
// authors in the inspector and have no behaviour in the game. Declare them as
// constants next to the field they describe:
//     static constexpr InspectorNoteAttribute kLineWidthNote{"Line width", "Shared by every line."};
#include <string_view>

// A note with a header line above the field.
struct InspectorNoteAttribute {
    std::string_view header;
    std::string_view message;
};

// A one-line comment under the field.
struct InspectorCommentAttribute {
    std::string_view message;
};
