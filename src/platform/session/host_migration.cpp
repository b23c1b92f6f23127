/*
 * Works out, from roster vectors alone, who hosts next and which players came or went.
 * choose_successor takes the lowest id other than kSystem. roster_changes runs the holds
 * membership scan both ways, leaves first and then joins.
 */
#include "platform/session/host_migration.h"

#include <algorithm>

namespace vexor::session {
namespace {

bool holds(const std::vector<wire::RosterEntry>& roster, PlayerId id) {
  return std::any_of(roster.begin(), roster.end(), [id](const wire::RosterEntry& e) { return e.id == id; });
}

}  // namespace

PlayerId choose_successor(const std::vector<wire::RosterEntry>& roster) {
  // kSystem also means "none chosen yet", so an empty roster, or one holding only kSystem, yields
  // kSystem.
  PlayerId best = kSystem;
  for (const wire::RosterEntry& e : roster)
    if (e.id != kSystem && (best == kSystem || e.id < best)) best = e.id;
  return best;
}

std::vector<Message> roster_changes(const std::vector<wire::RosterEntry>& before,
                                    const std::vector<wire::RosterEntry>& after, PlayerId local) {
  std::vector<Message> out;
  for (const wire::RosterEntry& e : before)
    if (e.id != local && !holds(after, e.id)) out.push_back({MessageKind::kPlayerLeft, e.id, {}});
  for (const wire::RosterEntry& e : after)
    if (e.id != local && !holds(before, e.id)) out.push_back({MessageKind::kPlayerJoined, e.id, {}});
  return out;
}

}  // namespace vexor::session
