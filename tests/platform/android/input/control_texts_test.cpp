// The Android layer's own control texts and the key listener's bindings-changed event.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/android/input/android_control_text.h"
#include "support/engine_fixture.h"
#include "ui/menus/settings/key_listener.h"

namespace {

// The language source is a static callback, so TearDown clears it; otherwise a lambda set by one
// test would still pick the language in the next.
class ControlTextTest : public ::testing::Test {
 protected:
  void TearDown() override { AndroidControlText::selectedLanguageCode = nullptr; }
  void Language(std::optional<std::string> code) {
    // Captures the code by copy, because the callback runs after Language has returned and its
    // parameter is gone.
    AndroidControlText::selectedLanguageCode = [code] { return code; };
  }
};

TEST_F(ControlTextTest, SpanishOnlyForCodesStartingWithEs) {
  // Letter case is ignored and only the start counts, so "eS-mx" is Spanish, while "e" is too
  // short and the leading space in " es" is not trimmed.
  struct Row {
    std::optional<std::string> code;
    bool spanish;
  } rows[] = {{"es", true},  {"es-ES", true}, {"ES", true},     {"eS-mx", true}, {"en", false},
              {"", false},   {"e", false},    {"pt-BR", false}, {" es", false},  {std::nullopt, false}};
  for (const Row& r : rows) {
    Language(r.code);
    EXPECT_EQ(AndroidControlText::Spanish(), r.spanish) << r.code.value_or("<none>");
  }
  // Having no callback is a separate case from a callback that returns nullopt; both give false.
  AndroidControlText::selectedLanguageCode = nullptr;
  EXPECT_FALSE(AndroidControlText::Spanish());
}

TEST_F(ControlTextTest, EveryTextInBothLanguages) {
  struct Row {
    // Called again after each language switch, which shows that the text is chosen per call and
    // not kept from the previous language.
    std::string (*text)();
    const char* english;
    const char* spanish;
  } rows[] = {
      {&AndroidControlText::Unbound, "Unbound", "Sin asignar"},
      {&AndroidControlText::PressButton, "Press a button", "Pulsa un botón"},
      {&AndroidControlText::Fixed, "Fixed", "Fijo"},
      {&AndroidControlText::SwapMenuButtons, "Swap A/B in menus", "Intercambiar A/B en menús"},
      {&AndroidControlText::TouchControls, "Touch controls", "Controles táctiles"},
  };
  for (const Row& r : rows) {
    Language("en");
    EXPECT_EQ(r.text(), r.english);
    Language("es");
    EXPECT_EQ(r.text(), r.spanish);
  }
  Language("en");
  EXPECT_EQ(AndroidControlText::Button(12), "Button 12");
  Language("es");
  EXPECT_EQ(AndroidControlText::Button(12), "Botón 12");

  struct Touch {
    const char* action;
    // nullopt means the action has no touch label, as for "QuickReset" and the empty name. "jump
    // bhop" shares the label of "Jump".
    std::optional<std::string> english, spanish;
  } touch[] = {{"Jump", "Jump", "Saltar"},   {"jump bhop", "Jump", "Saltar"}, {"Slide", "Slide", "Deslizar"},
               {"INTERACT", "Use", "Usar"},  {"Aim", "Aim", "Apuntar"},       {"MapOverlay", "Map", "Mapa"},
               {"QuickReset", {}, {}},       {"", {}, {}}};
  for (const Touch& t : touch) {
    Language("en-GB");
    EXPECT_EQ(AndroidControlText::TouchAction(t.action), t.english) << t.action;
    Language("es-AR");
    EXPECT_EQ(AndroidControlText::TouchAction(t.action), t.spanish) << t.action;
  }
}

class KeyListenerTest : public testsupport::EngineTest {};

TEST_F(KeyListenerTest, MapChangedReachesEverySubscriberOnceAndInstanceStaysNone) {
  KeyListener::A_MapChanged.Raise();  // nobody listens: nothing happens
  int a = 0, b = 0;
  auto ta = KeyListener::A_MapChanged.AddLambda([&] { ++a; });
  auto tb = KeyListener::A_MapChanged.AddLambda([&] { ++b; });
  KeyListener::A_MapChanged.Raise();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // The event is static and the lambdas hold references to a and b, so both must go before these
  // locals do.
  KeyListener::A_MapChanged.RemoveToken(ta);
  KeyListener::A_MapChanged.RemoveToken(tb);

  auto* listener = engine::GameObject::Create("Keys")->AddComponent<KeyListener>();
  EXPECT_EQ(KeyListener::Instance, nullptr);
  EXPECT_FALSE(listener->IsListening());
  // Either flag alone is enough: justClosed is tried first, then isListening with justClosed
  // cleared again.
  listener->justClosed = true;
  EXPECT_TRUE(listener->IsListening());
  listener->justClosed = false;
  listener->isListening = true;
  EXPECT_TRUE(listener->IsListening());
}

}  // namespace
