// The menu's keys: what each key does in a menu, and what KOB is answered.
//
// Both hosts that show KOB's menu to a person, kob-host at a terminal and
// KOBHOST at the DOS screen, take the same keys and answer the same way, so
// both read this table and this rule. A key is named here without either
// host's codes: a character is its own byte, and each key without one has a
// MenuKey name of its own (kKeyUp...). Each host turns its keyboard's codes
// into these names (kob-host the terminal's escape sequences, KOBHOST the
// BIOS's scan codes), finds the key's MenuAction with menu_action_for_key,
// moves its own cursor, and gets the reply for KOB from menu_action_reply.
// A digit's jump, alone or paired with the digit before it, is
// menu_digit_jump's; the host keeps the last digit and when it came.

#ifndef KOB_PROTOCOL_MENU_KEYS_H_
#define KOB_PROTOCOL_MENU_KEYS_H_

#include <stdint.h>

#include "protocol/host_protocol.h"

// A key: a character's byte (below kFirstNamedKey), or one of the names below.
using MenuKey = uint16_t;

// Esc, which is a character.
inline constexpr MenuKey kKeyEscape = 0x1B;

// The keys without a character, past every byte.
inline constexpr MenuKey kFirstNamedKey = 0x100;
inline constexpr MenuKey kKeyUp = kFirstNamedKey;
inline constexpr MenuKey kKeyDown = kFirstNamedKey + 1;
inline constexpr MenuKey kKeyLeft = kFirstNamedKey + 2;
inline constexpr MenuKey kKeyRight = kFirstNamedKey + 3;
inline constexpr MenuKey kKeyHome = kFirstNamedKey + 4;
inline constexpr MenuKey kKeyEnd = kFirstNamedKey + 5;
inline constexpr MenuKey kKeyPageUp = kFirstNamedKey + 6;
inline constexpr MenuKey kKeyPageDown = kFirstNamedKey + 7;
inline constexpr MenuKey kKeyF1 = kFirstNamedKey + 8;
inline constexpr MenuKey kKeyEnter =
    kFirstNamedKey + 9;  // the keypad's, where it sends no character
inline constexpr MenuKey kKeyDelete = kFirstNamedKey + 10;
// Backspace, whichever byte the keyboard sends for it (DEL or BS).
inline constexpr MenuKey kKeyBackspace = kFirstNamedKey + 11;

// The key a Ctrl-letter chord types.
inline constexpr MenuKey menu_ctrl_key(char letter) {
    return static_cast<MenuKey>(letter & 0x1F);
}

// What a key does in the menu.
enum class MenuAction : uint8_t {
    None,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Toggle,
    Choose,
    PreviousDrive,
    NextDrive,
    Leave,
    Escape,  // drops a filter that stands, else leaves
    Help,    // the host shows the keys
    Find,    // the host opens its filter line, where it has one
    Digit,   // the host jumps to the item with the number typed
};

// One key and what it does.
struct MenuKeyBinding {
    MenuKey Key;
    MenuAction Action;
};

// Every key the menu knows but the digits.
inline constexpr MenuKeyBinding kMenuKeys[] = {
    {.Key = kKeyUp, .Action = MenuAction::Up},
    {.Key = menu_ctrl_key('P'), .Action = MenuAction::Up},
    {.Key = 'k', .Action = MenuAction::Up},
    {.Key = kKeyDown, .Action = MenuAction::Down},
    {.Key = menu_ctrl_key('N'), .Action = MenuAction::Down},
    {.Key = 'j', .Action = MenuAction::Down},
    {.Key = kKeyPageUp, .Action = MenuAction::PageUp},
    {.Key = kKeyPageDown, .Action = MenuAction::PageDown},
    {.Key = kKeyHome, .Action = MenuAction::Home},
    {.Key = 'g', .Action = MenuAction::Home},
    {.Key = kKeyEnd, .Action = MenuAction::End},
    {.Key = 'G', .Action = MenuAction::End},
    {.Key = ' ', .Action = MenuAction::Toggle},
    {.Key = '\t', .Action = MenuAction::Toggle},
    {.Key = '\r', .Action = MenuAction::Choose},
    {.Key = '\n', .Action = MenuAction::Choose},
    {.Key = kKeyEnter, .Action = MenuAction::Choose},
    {.Key = kKeyLeft, .Action = MenuAction::PreviousDrive},
    {.Key = 'h', .Action = MenuAction::PreviousDrive},
    {.Key = kKeyRight, .Action = MenuAction::NextDrive},
    {.Key = 'l', .Action = MenuAction::NextDrive},
    {.Key = kKeyEscape, .Action = MenuAction::Escape},
    {.Key = 'q', .Action = MenuAction::Leave},
    {.Key = '?', .Action = MenuAction::Help},
    {.Key = kKeyF1, .Action = MenuAction::Help},
    {.Key = '/', .Action = MenuAction::Find},
};

// The action of a key: MenuAction::Digit for '0' to '9', MenuAction::None
// for a key the menu ignores.
inline constexpr MenuAction menu_action_for_key(MenuKey key) {
    if (key >= '0' && key <= '9') return MenuAction::Digit;
    for (const MenuKeyBinding& binding : kMenuKeys) {
        if (binding.Key == key) return binding.Action;
    }
    return MenuAction::None;
}

// Two digits typed at most this far apart (ms) make a two-digit number.
inline constexpr int kDigitPairMs = 1000;

// No digit waits to be paired with the next.
inline constexpr int kNoLastDigit = -1;

// Where a digit typed jumps, and what waits for the next digit.
struct DigitJump {
    int Item;       // the item to jump to, or 0 to stay
    int LastDigit;  // the digit the next one may pair with, or kNoLastDigit
};

// The jump for digit (0 to 9) typed after last_digit (or kNoLastDigit), where
// pair_open says the digit came within kDigitPairMs of last_digit (each host
// measures that on its own clock). The two digits' number wins when is_item
// holds for it, and then nothing waits; else the digit alone is the item, if
// is_item holds for it, and waits for a digit after it. is_item(n), asked
// only for n from 1 (items are numbered from 1), says whether the menu shows
// the item numbered n.
template <typename IsItem>
constexpr DigitJump menu_digit_jump(int last_digit, bool pair_open, int digit, IsItem is_item) {
    constexpr int kDecimal = 10;
    int pair = last_digit * kDecimal + digit;
    if (last_digit != kNoLastDigit && pair_open && pair >= 1 && is_item(pair)) {
        return {.Item = pair, .LastDigit = kNoLastDigit};
    }
    return {.Item = digit >= 1 && is_item(digit) ? digit : 0, .LastDigit = digit};
}

// The reply for KOB when action is taken with the cursor on position cursor
// (from 1) by a host of host_version (100 x major + minor), in *reply.
// Returns false for an action that answers nothing: the host moves its cursor
// or shows what was asked. Escape leaves; a host with a filter drops a filter
// that stands first, itself. A toggle answers the position, or below
// kPositionHostVersion the index from 0.
inline constexpr bool menu_action_reply(MenuAction action, int16_t cursor, uint16_t host_version,
                                        MenuReply* reply) {
    switch (action) {
        case MenuAction::Toggle: {
            bool from_zero = host_version < kPositionHostVersion;
            *reply = {.Result = kMenuToggled,
                      .Cursor = static_cast<int16_t>(from_zero ? cursor - 1 : cursor)};
            return true;
        }
        case MenuAction::Choose:
            *reply = {.Result = kMenuChosen, .Cursor = cursor};
            return true;
        case MenuAction::PreviousDrive:
            *reply = {.Result = kMenuDrive, .Cursor = kPreviousDrive};
            return true;
        case MenuAction::NextDrive:
            *reply = {.Result = kMenuDrive, .Cursor = kNextDrive};
            return true;
        case MenuAction::Escape:
        case MenuAction::Leave:
            *reply = {.Result = kMenuLeft, .Cursor = cursor};
            return true;
        default:
            return false;
    }
}

#endif  // KOB_PROTOCOL_MENU_KEYS_H_
