/*
 * Turns containers and single definitions into one flat list of shown options. Every addition goes
 * through Show, which drops nulls and duplicates, makes the button of an action and records the
 * owning container. Removing a container uses that owner pointer to find its options. Display
 * order is not stored: Options and OptionsIn work it out on each call from the insertion order.
 * Titles from OptionAttributes are read while a container is being added, so they must be
 * described before that.
 */
#include "Platform/DebugConsole/OptionsRegistry.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "Platform/DebugConsole/OptionAttributes.h"
#include "Platform/Log/Debug.h"

namespace Engine::DebugConsole {

namespace {

// Built on first use, so a Describe call from another file's static initialiser finds it ready.
// The key is the type's info pointer with the member name.
std::map<std::pair<const void*, std::string>, OptionAttribute>& AttributeTable() {
  static std::map<std::pair<const void*, std::string>, OptionAttribute> table;
  return table;
}

}  // namespace

// Catches everything, not just std::exception, since the callback may throw any type. An empty
// callback makes the press do nothing.
void ActionControl::Press() {
  if (!action_) return;
  try {
    action_();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

std::shared_ptr<OptionDefinition> OptionDefinition::FromMethod(std::string name, std::function<void()> callback,
                                                               std::string category, int sortPriority) {
  auto o = std::make_shared<OptionDefinition>();
  o->kind = Kind::Action;
  o->name = std::move(name);
  o->action = std::move(callback);
  o->category = std::move(category);
  o->sortPriority = sortPriority;
  return o;
}

std::shared_ptr<OptionDefinition> OptionDefinition::Toggle(std::string name, std::function<bool()> get,
                                                           std::function<void(bool)> set, std::string category,
                                                           int sortPriority) {
  auto o = std::make_shared<OptionDefinition>();
  o->kind = Kind::Toggle;
  o->name = std::move(name);
  o->get = std::move(get);
  o->set = std::move(set);
  o->category = std::move(category);
  o->sortPriority = sortPriority;
  return o;
}

void OptionAttributes::Describe(Reflection::Type type, const std::string& member, OptionAttribute attribute) {
  // Describing the same member again replaces the earlier entry.
  AttributeTable()[{type.Info(), member}] = std::move(attribute);
}

const OptionAttribute* OptionAttributes::Find(Reflection::Type type, const std::string& member) {
  auto& table = AttributeTable();
  auto it = table.find({type.Info(), member});
  // Map nodes do not move, so the pointer stays valid as other members are described.
  return it == table.end() ? nullptr : &it->second;
}

OptionsRegistry& OptionsRegistry::Instance() {
  static OptionsRegistry registry;
  return registry;
}

void OptionsRegistry::Show(std::shared_ptr<OptionDefinition> option, const OptionContainer* owner) {
  if (!option) return;
  for (const auto& s : options_)
    if (s.option == option) return;
  // The button copies the name and callback as they are now; later edits to those fields of the
  // definition do not reach it. An option removed and added again keeps its button, with any title
  // set on it meanwhile.
  if (option->kind == OptionDefinition::Kind::Action && !option->control_)
    option->control_ = std::make_shared<ActionControl>(option->name, option->action);
  options_.push_back({std::move(option), owner});
}

void OptionsRegistry::AddOptionContainer(std::shared_ptr<OptionContainer> container) {
  if (!container) return;
  if (std::find(containers_.begin(), containers_.end(), container) != containers_.end()) return;
  using Reflection::Binding;
  // Shared: a definition someone still holds keeps its container alive.
  const Reflection::Value target = Reflection::Value::Shared(container);
  const Reflection::Type type = target.GetType();
  // Taken before the move below, which leaves container empty.
  const OptionContainer* owner = container.get();
  containers_.push_back(std::move(container));
  // Without an attribute the title is the member's name and the caller's defaults stand. An
  // attribute with an empty displayName still supplies its category and priority.
  auto describe = [&](const std::string& member, std::string& title, std::string& category, int& priority) {
    title = member;
    if (const auto* a = OptionAttributes::Find(type, member)) {
      if (!a->displayName.empty()) title = a->displayName;
      category = a->category;
      priority = a->sortPriority;
    }
  };
  const auto flags = Binding::Instance | Binding::Public | Binding::DeclaredOnly;
  for (const auto* method : type.GetMethods(flags)) {
    // A button has no arguments to pass, so methods with parameters are skipped.
    if (!method->Parameters().empty()) continue;
    std::string title, category = "Default";
    int priority = 0;
    describe(method->Name(), title, category, priority);
    Show(OptionDefinition::FromMethod(title, [method, target] { method->Invoke(target, std::vector<Reflection::Value>{}); },
                                      category, priority),
         owner);
  }
  for (const auto* property : type.GetProperties(flags)) {
    if (!property->CanRead() || property->PropertyType() != Reflection::TypeOf<bool>()) continue;
    std::string title, category = "Default";
    int priority = 0;
    describe(property->Name(), title, category, priority);
    std::function<void(bool)> set;
    // Without a setter, set stays empty, which marks the toggle as read-only.
    if (property->CanWrite())
      set = [property, target](bool v) { property->SetValue(target, Reflection::Value::From(v)); };
    Show(OptionDefinition::Toggle(title, [property, target] { return property->GetValue(target).As<bool>(); },
                                  std::move(set), category, priority),
         owner);
  }
}

bool OptionsRegistry::RemoveOptionContainer(const OptionContainer* container) {
  auto it = std::find_if(containers_.begin(), containers_.end(), [container](const auto& c) { return c.get() == container; });
  // A null argument ends here, because null containers are never stored. It therefore cannot match
  // the options added singly, whose owner is null.
  if (it == containers_.end()) return false;
  std::erase_if(options_, [container](const Shown& s) { return s.owner == container; });
  containers_.erase(it);
  return true;
}

void OptionsRegistry::AddOption(std::shared_ptr<OptionDefinition> option) { Show(std::move(option), nullptr); }

bool OptionsRegistry::RemoveOption(const OptionDefinition* option) {
  auto it = std::find_if(options_.begin(), options_.end(), [option](const Shown& s) { return s.option.get() == option; });
  if (it == options_.end()) return false;
  options_.erase(it);
  return true;
}

std::vector<std::shared_ptr<OptionDefinition>> OptionsRegistry::Options() const {
  std::vector<std::string> categories;
  for (const auto& s : options_)
    if (std::find(categories.begin(), categories.end(), s.option->category) == categories.end())
      categories.push_back(s.option->category);
  std::vector<std::shared_ptr<OptionDefinition>> out;
  // Example: options added as A with priority 5, B with 0 and A with 1 come out as A1, A5, B0.
  // Category A leads because it appeared first, whatever the priorities.
  for (const auto& c : categories) {
    auto in = OptionsIn(c);
    out.insert(out.end(), in.begin(), in.end());
  }
  return out;
}

std::vector<std::shared_ptr<OptionDefinition>> OptionsRegistry::OptionsIn(const std::string& category) const {
  std::vector<std::shared_ptr<OptionDefinition>> out;
  for (const auto& s : options_)
    if (s.option->category == category) out.push_back(s.option);
  // The sort must be stable, or options of equal priority would lose their insertion order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->sortPriority < b->sortPriority; });
  return out;
}

std::shared_ptr<OptionDefinition> OptionsRegistry::Find(const std::string& title) const {
  for (const auto& s : options_) {
    // An action is matched by its button's current title, which SetTitle may have changed from the
    // name; a toggle has no button and is matched by name.
    const std::string& shown = s.option->Control() ? s.option->Control()->Title() : s.option->name;
    if (shown == title) return s.option;
  }
  return nullptr;
}

void OptionsRegistry::Clear() {
  // Definitions held elsewhere survive, and those made from a container keep that container alive
  // through their callbacks.
  containers_.clear();
  options_.clear();
  started_ = false;
}

}  // namespace Engine::DebugConsole
