/*
 * Judges a message in two passes. The first holds the sub-types tied to a category switch: when
 * the switch is on, the row settles the verdict and may rewrite the store name or the text in the
 * caller's message. When it is off, the message falls to the second pass, whose default row
 * follows the alarm switch, so turning a category off does not by itself drop its messages.
 * Nothing is kept between calls, and stores are reached through the lookup passed in.
 */
#include "modules/main/main_push_text.h"

#include <vexor/base/text.h>

#include <cstdio>

namespace {

// The language key of the text of a message about a nearby event.
constexpr char kNearEventTipKey[] = "STRING_NEAR_EVENT_TIP";

// N comes from the array itself, so the read is bounded by the field's own size; a bare pointer
// does not compile here.
template <size_t N>
std::string TextOf(const char (&field)[N]) {
  return vexbase::FieldText(field, N);
}

std::string FirstPicture(const SdkMsgInfo& m) { return TextOf(m.title); }
std::string SecondPicture(const SdkMsgInfo& m) {
  return vexbase::FieldText(reinterpret_cast<const char*>(m.category_area), sizeof(m.category_area));
}

template <size_t N>
void Write(char (&field)[N], const std::string& text) {
  vexbase::CopyToField(text, field, N);
}

// The store's name from the registry into the message's group name (kept
// as pushed when the store is unknown); the name it then holds.
std::string FillStoreName(SdkMsgInfo* m, PushStoreLookup findStore) {
  SdkStoreInfo store{};
  if (findStore && findStore(m->store_id, &store)) Write(m->group_name, TextOf(store.achStoreName));
  return TextOf(m->group_name);
}

// A kind with an empty address yields a kept message without a picture entry, so pictureKind is
// set only together with a usable address.
PushVerdict Keep(int kind = 0, const std::string& url = std::string()) {
  PushVerdict verdict;
  verdict.keep = true;
  if (kind != 0 && !url.empty()) {
    verdict.pictureKind = kind;
    verdict.pictureUrl = url;
  }
  return verdict;
}

// The sub-types whose row applies only while their category is pushed;
// nullopt-like false when the sub-type has no such row.
bool JudgeByCategory(const MsgFilterSetting& f, SdkMsgInfo* m, PushStoreLookup findStore, PushVerdict* out) {
  switch (m->sub_type) {
    case 0: case 1: case 47: case 58:
      if (f.event.push_on != 1) return false;
      // Sub-type 47 keeps the group name it was pushed with.
      if (m->sub_type != 47) FillStoreName(m, findStore);
      *out = Keep(2, SecondPicture(*m));
      return true;
    case 21: {
      if (f.human_alarm.push_on != 1) return false;
      const std::string store = FillStoreName(m, findStore);
      // A time that does not parse leaves a gap between 于 and 侦测报警; the message is kept all the
      // same.
      Write(m->text, store + "( " + TextOf(m->alias) + " ),于" + AlarmTimeText(TextOf(m->time)) + "侦测报警。");
      *out = Keep(3, SecondPicture(*m));
      return true;
    }
    case 20: case 22: case 43: {
      if (f.examine.push_on != 1) return false;
      SdkStoreInfo store{};
      if (findStore && findStore(m->store_id, &store)) {
        const std::string text = "已成功完成对门店( " + TextOf(store.achStoreName) + " )的考评，请查看门店考评详情。";
        if (m->sub_type == 20) {
          Write(m->text, text);
        } else {
          // Sub-types 22 and 43 keep their pushed text and get this mark instead, and only when
          // the store was found.
          m->reserved[0] = 1;
        }
      }
      *out = Keep(4, SecondPicture(*m));
      return true;
    }
    case 23:
      if (f.black_list.push_on != 1) return false;
      Write(m->text, "有一个黑名单顾客，来自门店 " + TextOf(m->group_name) + " （" + TextOf(m->alias) + "）。");
      *out = Keep(5, FirstPicture(*m));
      return true;
    case 18:
      if (f.face.push_on != 1) return false;
      *out = Keep(6, FirstPicture(*m));
      return true;
    case 8:
      if (f.detachment.push_on != 1) return false;
      *out = Keep(7, FirstPicture(*m));
      return true;
    case 36:
      if (f.event.push_on != 1) return false;
      Write(m->text, kNearEventTipKey);
      *out = Keep(9, FirstPicture(*m));
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string AlarmTimeText(const std::string& time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers must read, but their ranges are not checked and text after the seconds is
  // ignored.
  if (std::sscanf(time.c_str(), "%4d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) != 6)
    return std::string();
  char text[96];
  std::snprintf(text, sizeof(text), "%4d年%02d月%02d日%02d时%02d分%02d秒", year, month, day, hour, minute, second);
  return text;
}

PushVerdict JudgePushedMessage(const MsgFilterSetting& filter, SdkMsgInfo* message, PushStoreLookup findStore) {
  PushVerdict verdict;
  // This pass must run first: the default row below would otherwise answer for these sub-types,
  // without text or picture.
  if (JudgeByCategory(filter, message, findStore, &verdict)) return verdict;
  switch (message->sub_type) {
    case 37: return Keep(10, SecondPicture(*message));
    case 17: return Keep(11, SecondPicture(*message));
    case 50: return Keep(13, SecondPicture(*message));
    // Dropped whatever the filter says, just as 42 below is kept whatever it says.
    case 7: return PushVerdict{};
    case 42: return Keep();
    default: return filter.alarm.push_on == 1 ? Keep() : PushVerdict{};
  }
}
