/*
 * Checks which language a text answers in and how the legend changes from one text to another.
 * Texts hold up to three translations, and the language is forced for the whole process, so the
 * shared scene releases it when it is destroyed. The legend is asked to show or drop a text, and
 * the world's frames then carry out the fades; the colour and string on the text mesh tell how far
 * it has come.
 */
#include "engine/base/Language.h"
#include "menu/SO_LocalizedText.h"
#include "menu/UI_LocalizeText.h"
#include "menu/UI_MenuLegendHandler.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Vorn::UI::SO_LocalizedText;
using Vorn::UI::UI_MenuLegendHandler;

struct LegendScene {
    LegendScene() {
        exit._enText = "Quit the game";
        exit._ptText = "Sair do jogo";
        exit._spText = "Salir del juego";
        // Left without translations on purpose, to reach the fallback to English.
        music._enText = "Music on or off";
        eng::GameObject& o = t.NewScene().CreateObject("legend");
        text = &o.Add<eng::TextMesh>();
        legend = &o.Add<UI_MenuLegendHandler>([&](UI_MenuLegendHandler& l) { l._textObject = text; });
    }
    ~LegendScene() { eng::ForceLanguage(std::nullopt); }
    testing_support::TestWorld t;
    SO_LocalizedText exit, music;
    eng::TextMesh* text;
    UI_MenuLegendHandler* legend;
};

TEST(Localisation, ATextAnswersInTheForcedLanguageAndFallsBackToEnglish) {
    LegendScene s;
    struct Case {
        eng::Language language;
        const char *exit, *music;
    } cases[] = {
        {eng::Language::English, "Quit the game", "Music on or off"},
        {eng::Language::Portuguese, "Sair do jogo", "Music on or off"},
        {eng::Language::Spanish, "Salir del juego", "Music on or off"},
    };
    for (const Case& c : cases) {
        eng::ForceLanguage(c.language);
        EXPECT_EQ(s.exit.LocalText(), c.exit);
        EXPECT_EQ(s.music.LocalText(), c.music); // no translation: the English text
    }
    eng::ForceLanguage(eng::Language::Spanish);
    // The scene made by NewScene goes by the name "Test".
    eng::GameObject& label = s.t.world.FindLoadedScene("Test")->CreateObject("label");
    label.Add<eng::TextMesh>();
    label.Add<Vorn::UI::UI_LocalizeText>([&](Vorn::UI::UI_LocalizeText& l) { l._localizedText = &s.exit; });
    // No frame has run since the label was added, so the text is put in as the component is added;
    // the language therefore has to be forced beforehand.
    EXPECT_EQ(label.Get<eng::TextMesh>()->text, "Salir del juego");
}

TEST(Legend, AFirstNameFadesInAtOnceAndASecondFadesTheFirstOutFromWhereItStood) {
    LegendScene s;
    EXPECT_EQ(s.text->color.a, 0);
    s.legend->ChangeText(&s.exit);
    EXPECT_EQ(s.text->text, "Quit the game"); // put in at once, no fade-out
    s.t.Seconds(0.1);                         // each step starts from the colour reached: fast at first
    const float partway = s.text->color.a;
    EXPECT_GT(partway, 0.05f);
    EXPECT_LT(partway, 1.0f);

    s.legend->DeselectText();
    s.t.Frame(5);
    const float fading = s.text->color.a;
    EXPECT_LT(fading, partway);
    s.legend->ChangeText(&s.music); // interrupts the fade-out: the old name goes first
    EXPECT_EQ(s.text->text, "Quit the game");
    // Time enough for the old name to fade out from its partial alpha and give way to the new one.
    s.t.Seconds(0.61);
    EXPECT_EQ(s.text->text, "Music on or off");
    // Each step covers only part of what is left, so reaching exact white takes much longer than
    // the first visible change.
    s.t.Seconds(3.1);
    EXPECT_EQ(s.text->color, glm::vec4(1, 1, 1, 1));

    s.legend->DeselectText();
    s.t.Seconds(0.62);
    EXPECT_EQ(s.text->color.a, 0);
    EXPECT_FALSE(s.legend->IsShowingText());
    s.legend->DeselectText(); // already hidden: nothing
    EXPECT_FALSE(s.legend->IsShowingText());
}

TEST(Legend, MissingTextsAndFadesOfNoLengthAreSafe) {
    LegendScene s;
    // A null text is reported once and leaves the mesh as it was.
    s.legend->ChangeText(nullptr);
    EXPECT_EQ(s.t.log.Count(eng::LogLevel::Error, "Legend text not specified"), 1);
    EXPECT_EQ(s.text->text, "");

    s.legend->_fadeTime = 0; // reaches its end colour at once instead of never
    s.legend->ChangeText(&s.exit);
    s.t.Frame();
    EXPECT_EQ(s.text->color, glm::vec4(1, 1, 1, 1));
    // A swap normally waits for the old name to fade out; with no length, both halves are done
    // within a single frame.
    s.legend->ChangeText(&s.music);
    s.t.Frame();
    EXPECT_EQ(s.text->text, "Music on or off");
    EXPECT_EQ(s.text->color, glm::vec4(1, 1, 1, 1));

    s.legend->Owner().SetActive(false); // closing and reopening resets to hidden
    s.legend->Owner().SetActive(true);
    EXPECT_EQ(s.text->color.a, 0);
    EXPECT_FALSE(s.legend->IsShowingText());
}

} // namespace
