/*
 * Builds the purchase card's object tree in code and hands its parts to the ItemPurchasedUI
 * component on the root. Everything visible sits under one content object, which is switched off
 * at the end, while the root with the component and its sound stays as it is. Clicks land on the
 * full-screen background, whose button calls Close on the card.
 */
#include "run/boot/purchase_card.h"

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/ui_animation_components.h"
#include "ui/menus/item_purchased_ui.h"

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

RectTransform* Rect(engine::Transform& parent, const char* name, Vector2 position, Vector2 size) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

engine::Label* Text(engine::Transform& parent, const char* name, Vector2 position, float size) {
  RectTransform* r = Rect(parent, name, position, {1100, 90});
  engine::Label* l = r->gameObject().AddComponent<engine::Label>();
  l->fontSize = size;
  l->alignment = engine::TextAlignment::Center;
  // Text lets clicks pass to the background button behind it, so a click on a word closes the card
  // too.
  l->raycastTarget = false;
  return l;
}

}  // namespace

ItemPurchasedUI* BuildPurchaseCard(engine::Canvas& canvas) {
  RectTransform* root = engine::ui::CreateChild(canvas.transform(), "ItemPurchased");
  root->Stretch();
  ItemPurchasedUI* card = root->gameObject().AddComponent<ItemPurchasedUI>();
  RectTransform* content = engine::ui::CreateChild(root->transform(), "Content");
  content->Stretch();
  card->content = &content->gameObject();

  // The dimming square covers the screen's long side at the reference resolution, whatever the
  // aspect; a click anywhere on it closes the card.
  RectTransform* dim = Rect(content->transform(), "Background", {0, 0}, {1920, 1920});
  engine::Image* background = dim->gameObject().AddComponent<engine::Image>();
  background->color = Color(0.02f, 0.02f, 0.04f, 1);
  ScaleSquareToMaxScreenSize* square = dim->gameObject().AddComponent<ScaleSquareToMaxScreenSize>();
  square->canvasScaler = canvas.GetComponent<engine::CanvasScaler>();
  engine::Button* close = dim->gameObject().AddComponent<engine::Button>();
  close->targetGraphic = background;
  close->navigation.mode = engine::Navigation::Mode::None;  // the pad's submit closes it; no moving off
  // The listener keeps a handle and not the raw pointer, so a click after the card is gone finds
  // null and does nothing.
  engine::Handle<ItemPurchasedUI> handle = card;
  close->AddListener([handle] {
    if (ItemPurchasedUI* c = handle.get()) c->Close();
  });
  card->background = background;

  // With centred pivots the icon spans y -40 to 220 and the name box -155 to -65, which leaves 25
  // units between them.
  RectTransform* icon = Rect(content->transform(), "Icon", {0, 90}, {260, 260});
  engine::Image* iconImage = icon->gameObject().AddComponent<engine::Image>();
  iconImage->preserveAspect = true;
  iconImage->raycastTarget = false;
  card->itemDisplay = iconImage;
  card->itemNameText = Text(content->transform(), "Name", {-0.0f, -110}, 60);
  card->extraText = Text(content->transform(), "Purchased", {0, -190}, 40);

  engine::GameObject* burst = engine::GameObject::Create("Burst", &content->transform());
  engine::ParticleSystem* ps = burst->AddComponent<engine::ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 0.6f;
  ps->main.startLifetime = {0.5f, 1.0f};
  ps->main.startSpeed = {4, 9};
  ps->main.startSize = {0.1f, 0.25f};
  ps->main.startColor = Color(1, 0.9f, 0.4f, 1);
  // With no steady rate, the particles come from the single burst of 24 at time 0. They live up to
  // 1 second, longer than the 0.6 second duration.
  ps->emission.rateOverTime = 0;
  ps->emission.SetBursts({engine::ParticleBurst{0, 24}});
  ps->shape.shapeType = engine::ParticleSystemShapeType::Sphere;
  ps->shape.radius = 0.3f;
  card->ps = ps;

  engine::AudioSource* sfx = root->gameObject().AddComponent<engine::AudioSource>();
  sfx->clip = engine::AudioClip::Find("purchase");
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    sfx->outputAudioMixerGroup = mixer->FindGroup("Ui");
  sfx->volume = 0.8f;
  card->sfx = sfx;

  // Hidden last, once all parts are wired; showing the card means switching this object on again.
  content->gameObject().SetActive(false);
  return card;
}
