/*
 * Builds, parses, labels and looks up the 16-bit key bindings of the View and Edit commands.
 * DefaultKeyBindings fills a vector indexed by command id from a fixed table. ParseKeyModifier and
 * ParseKeyName turn the words of a configuration line into the two parts that MakeKeyBinding
 * packs, and MakeAcceleratorLabel turns a binding back into menu text. FindBoundCommand and
 * FindCommandForKey search a bindings vector for a pressed key. One table of named keys serves
 * both parsing and labelling.
 */
#include "app/core/keybind.h"

#include "app/core/command_ids.h"

namespace {

struct KeyName {
  uint8_t code;
  const char* name;
};

// Codes and names here are one to one, so a key name read from a file is written back as the same
// name in a label.
constexpr KeyName kKeyNames[] = {
    {kKeyHome, "HOME"},   {kKeyIns, "INS"},     {kKeyEnd, "END"},     {kKeyUp, "UP"},       {kKeyDown, "DOWN"},
    {kKeyLeft, "LEFT"},   {kKeyRight, "RIGHT"}, {kKeyTab, "TAB"},     {kKeyPageUp, "PGUP"}, {kKeyPageDown, "PGDN"},
    {kKeyEnter, "ENTER"}, {kKeyEsc, "ESC"},     {kKeySpace, "SPACE"}, {kKeyDel, "DEL"},
};

// These values are the low byte of a binding (0 none, 1 Ctrl, 2 Alt, 3 Shift); ParseKeyModifier
// and the switch in MakeAcceleratorLabel depend on these exact numbers.
constexpr int kNone = 0, kCtrl = 1, kAlt = 2, kShift = 3;
constexpr int kHome = kKeyHome, kIns = kKeyIns, kEnd = kKeyEnd, kUp = kKeyUp, kDown = kKeyDown, kSpace = kKeySpace,
              kEsc = kKeyEsc, kDel = kKeyDel;

// One default shortcut: the command id, a modifier from the constants above, and a key code that
// is either a named key or the character itself, with letters in upper case.
struct DefaultBinding {
  int id;
  int modifier;
  int key;
};

// Show DB Unit, Change Title, Merge and Subtract Polygons, Recalculate Cells and Change DB Unit
// have no default shortcut.
constexpr DefaultBinding kDefaults[] = {
    {kCmdChangeDepth, kCtrl, 'D'},    {kCmdChangeCellSize, kCtrl, 'S'}, {kCmdShowTreePanel, kCtrl, 'T'},
    {kCmdOpenCell, kCtrl, 'C'},       {kCmdOpenRootCell, kAlt, 'C'},    {kCmdInstanceInfo, kCtrl, 'I'},
    {kCmdInspectLayer, kAlt, 'I'},    {kCmdInspectNext, kAlt, 'N'},     {kCmdGoTo, kAlt, 'G'},
    {kCmdShowOutlines, kCtrl, 'O'},   {kCmdShowGrids, kCtrl, 'G'},      {kCmdShowNames, kCtrl, 'N'},
    {kCmdShowTexts, kAlt, 'T'},       {kCmdAngleGrid, kCtrl, 'A'},      {kCmdRemoveRulers, kCtrl, 'R'},
    {kCmdRecoverRulers, kAlt, 'R'},   {kCmdChangeColor, kCtrl, 'B'},    {kCmdZoomOut, kNone, kHome},
    {kCmdZoomOut4X, kAlt, 'Z'},       {kCmdZoomIn4X, kCtrl, 'Z'},       {kCmdRedraw, kShift, 'R'},
    {kCmdOrderedDraw, kAlt, 'D'},     {kCmdAccurateDraw, kAlt, 'A'},    {kCmdOptimizeDb, kAlt, 'O'},
    {kCmdClearMemory, kCtrl, kSpace}, {kCmdCancel, kNone, kEsc},        {kCmdInsertPolygon, kNone, kIns},
    {kCmdDeletePolygon, kNone, kDel}, {kCmdPastePolygon, kNone, 'P'},   {kCmdSizingPolygon, kNone, 'S'},
    {kCmdFlipXPolygon, kNone, 'X'},   {kCmdFlipYPolygon, kNone, 'Y'},   {kCmdRotate90Polygon, kNone, 'R'},
    {kCmdSnapPolygon, kNone, '.'},    {kCmdCreatePath, kAlt, kIns},     {kCmdCreateCircleArc, kAlt, kEnd},
    {kCmdInsertText, kAlt, kUp},      {kCmdReplaceText, kAlt, kDown},   {kCmdCreateCell, kCtrl, kIns},
    {kCmdIncrementCell, kCtrl, kUp},  {kCmdInsertInst, kShift, kIns},   {kCmdDeleteInst, kShift, kDel},
    {kCmdReplaceInst, kShift, kEnd},  {kCmdModifyInst, kShift, 'M'},
};

// A code point below 0x80 is one byte; otherwise the top bits go after 0xC0 and the low six after
// 0x80, so 0xE9 gives the bytes 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else {
    // Key codes are one byte, so two UTF-8 bytes always suffice.
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

// Ids that are absent from kDefaults stay 0 (no shortcut). The write by d.id has no bound check,
// so every id in kDefaults must be below kKeyBindingCount.
std::vector<uint16_t> DefaultKeyBindings() {
  std::vector<uint16_t> bindings(kKeyBindingCount, 0);
  for (const DefaultBinding& d : kDefaults) bindings[d.id] = MakeKeyBinding(d.modifier, d.key);
  return bindings;
}

// An id that is negative or beyond the vector gives 0 rather than an out-of-range read.
uint16_t KeyBindingOf(const std::vector<uint16_t>& bindings, int id) {
  return id >= 0 && size_t(id) < bindings.size() ? bindings[size_t(id)] : 0;
}

// The match is exact and case-sensitive. An unrecognised word gives kNone, so its key is bound
// with no modifier instead of being rejected.
int ParseKeyModifier(const std::string& word) {
  if (word == "Shift") return kShift;
  if (word == "Ctrl") return kCtrl;
  if (word == "Alt") return kAlt;
  return kNone;
}

// A single character keeps its byte, so 'd' and 'D' are different keys. No one-byte word can reach
// the table, because every name in it is longer. An empty or unknown word gives 0, which every
// function here treats as no key.
uint8_t ParseKeyName(const std::string& word) {
  if (word.size() == 1) return static_cast<uint8_t>(word[0]);
  for (const KeyName& k : kKeyNames) {
    if (word == k.name) return k.code;
  }
  return 0;
}

// The key is the high byte and the modifier the low byte. Ctrl-D is 1 | (0x44 << 8) = 0x4401,
// which gives label + "\tCtrl-D". A modifier value outside 1 to 3 adds no prefix.
std::string MakeAcceleratorLabel(const std::string& label, uint16_t binding) {
  const unsigned key = binding >> 8;
  if (key == 0) return label;
  std::string result = label + "\t";
  switch (binding & 0xFF) {
    case kCtrl: result += "Ctrl-"; break;
    case kAlt: result += "Alt-"; break;
    case kShift: result += "Shift-"; break;
    default: break;
  }
  // Named codes are checked first, so code 32 prints as "SPACE" and code 27 as "ESC" rather than
  // as raw characters.
  for (const KeyName& k : kKeyNames) {
    if (k.code == key) return result + k.name;
  }
  AppendUtf8(result, key);
  return result;
}

// Scans the ids from kFirstBoundCommand to kLastBoundCommand, stopping early at the vector's end,
// and returns the first match, which is the lowest id. kCmdUnassigned is skipped, so it is never
// reported.
int FindBoundCommand(const std::vector<uint16_t>& bindings, uint16_t binding) {
  // Every unbound command holds 0. Without this check, a binding with key 0 would match the first
  // unbound id.
  if ((binding >> 8) == 0) return -1;
  for (int id = kFirstBoundCommand; id <= kLastBoundCommand && id < int(bindings.size()); ++id) {
    if (id != kCmdUnassigned && bindings[id] == binding) return id;
  }
  return -1;
}

// The key is tried as given first, so an exact-case binding wins. Only an upper-case letter that
// finds nothing is retried in lower case ('D' 0x44 becomes 'd' 0x64).
int FindCommandForKey(const std::vector<uint16_t>& bindings, int modifier, int key) {
  const int id = FindBoundCommand(bindings, MakeKeyBinding(modifier, key));
  if (id >= 0 || key < 'A' || key > 'Z') return id;
  return FindBoundCommand(bindings, MakeKeyBinding(modifier, key - 'A' + 'a'));
}
