/*
 * Keeps the shape of a chat window and a debug value list while giving their operations empty
 * bodies. Calls are accepted in any order and leave the static containers and the event as they
 * were.
 */
#pragma once
// Remnants of the desktop chat box and on-screen debug text: nothing sets, raises or draws them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"
#include "engine/text/enum.h"

// Numbers are written out beside the names, so reordering the list does not change the existing
// values.
#define QR_ECHATUSERTYPE(X) X(Game, 0) X(Server, 1) X(Player, 2) X(OtherPlayerStatus, 3) X(Lobby, 4)
QR_ENUM(EChatUserType, int32_t, QR_ECHATUSERTYPE)

class Chatbox : public engine::Component {
 public:
  using EChatUserType = ::EChatUserType;
  static constexpr int chatTokenMax = 5;
  static constexpr float chatTokenAddInterval = 1.5f;

  // sender id, name, message
  static inline engine::Event<uint64_t, const std::string&, const std::string&> A_NewMessage;
  QR_SCOPE(Process, A_NewMessage);
  static inline std::vector<std::string> storedChat;
  QR_SCOPE(Process, storedChat);
  static inline engine::Handle<Chatbox> Instance;
  QR_SCOPE(Process, Instance);

  void Awake() override {}
  void OnDestroy() override {}
  void Update() override {}
  void CheckFade() {}
  void CheckInput() {}
  void StartTyping() {}
  void StopTyping() {}
  void SendMessage() {}
  void AppendMessage(uint64_t, const std::string&) {}
  void AppendMessage(EChatUserType, const std::string&) {}
  void Cooldown() {}
  bool TrySendMessage() { return false; }
  // Constant false, so a caller that holds input back during typing is not stopped by this class.
  static bool IsTyping() { return false; }
};

class DebugText : public engine::Component {
 public:
  static inline std::map<std::string, std::string> entries;
  QR_SCOPE(Process, entries);
  static inline std::map<std::string, int> priorities;
  QR_SCOPE(Process, priorities);
  static inline std::vector<std::string> sortedKeys;
  QR_SCOPE(Process, sortedKeys);

  void OnGUI() {}
  // Drops its arguments, so entries and priorities gain nothing here and SortKeysByPriority has
  // nothing to order.
  static void DebugValue(const std::string&, const std::string&, int) {}
  static void SortKeysByPriority() {}
};
