// The master list: its order with only a-z folded, duplicates in any case refused with the first entry
// kept, ListBytes through every change, the room growing by five up to the limit of 16380 entries and the
// next one refused without loss, and files joining from drops and from the mark dialog's lines.
#include "marking/master_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/ui/clean_start.h"

namespace csk::test {
namespace {

using MasterListTest = CleanStart;

// Collects the names in the order ForEach visits them, so comparing the result with a vector
// checks the order as well as the contents.
std::vector<std::string> Names(const MasterList& list) {
  std::vector<std::string> out;
  list.ForEach([&](const MasterEntry& e) { out.push_back(e.Name); });
  return out;
}

TEST(MasterNames, CompareWithOnlyAsciiLettersFolded) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Each pair is written with the smaller name first, or with equal names, so expected is -1 or 0
  // here. The comparison must return exactly -1, 0 or 1, not just a value of the right sign.
  const Case cases[] = {
      {"C:\\DATA\\A.TXT", "c:\\data\\a.txt", 0},
      {"C:\\DATA\\A", "C:\\DATA\\A.TXT", -1},            // a prefix sorts first
      {"C:\\DATA\\Ab", "C:\\DATA\\A_", -1},              // b folds to B (0x42), before _ (0x5F)
      {"C:\\DATA\\\xC9.TXT", "C:\\DATA\\\xE9.TXT", -1},  // accented letters are not folded
      {"C:\\DATA\\Z", "C:\\DATA\\[", -1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareMasterNames(c.a, c.b), c.expected) << c.a << " / " << c.b;
    // Swapping the arguments must flip the sign. A comparison that disagreed with itself would
    // break the sorted order and any search that relies on it.
    EXPECT_EQ(CompareMasterNames(c.b, c.a), -c.expected) << c.b << " / " << c.a;
  }
}

TEST(MasterListModel, KeepsItsEntriesInFoldedOrderWhateverTheOrderOfInsertion) {
  const std::vector<std::string> sorted = {"C:\\DATA\\A",        "c:\\data\\a.txt", "C:\\DATA\\Ab",
                                           "C:\\DATA\\A_",       "C:\\DATA\\b.TXT", "C:\\DATA\\\xC9.TXT",
                                           "C:\\DATA\\\xE9.TXT", "D:\\A.TXT"};
  // Reversing and then rotating by three inserts the sorted positions as 4, 3, 2, 1, 0, 7, 6, 5.
  // The first five go to the front, 7 goes to the end, and 6 and 5 land between existing entries,
  // so each kind of insertion occurs.
  std::vector<std::string> shuffled = sorted;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
  MasterList list;
  for (const std::string& name : shuffled)
    EXPECT_EQ(list.Insert(name, 1, 0), InsertResult::kInserted) << name;
  EXPECT_EQ(Names(list), sorted);
  for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(list.At(i).Name, sorted[i]);
  // The lookup folds case like the ordering does: AB finds the entry stored as Ab, at position 2.
  EXPECT_EQ(list.IndexOf("C:\\DATA\\AB"), 2);
  EXPECT_EQ(list.IndexOf("C:\\DATA\\NONE"), -1);
}

TEST(MasterListModel, RefusesAnEqualNameInAnyCaseAndKeepsTheFirstEntry) {
  MasterList list;
  ASSERT_EQ(list.Insert("C:\\DATA\\A.TXT", 10, 0x1C210000), InsertResult::kInserted);
  EXPECT_EQ(list.Insert("c:\\data\\a.txt", 99, 0x1D000000), InsertResult::kDuplicate);
  // The overload that takes a ready-made entry applies the same duplicate rule as the one that
  // takes a name, size and stamp.
  EXPECT_EQ(list.Insert(std::make_unique<MasterEntry>("C:\\Data\\A.Txt", 7, 1)), InsertResult::kDuplicate);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.At(0).Name, "C:\\DATA\\A.TXT");
  // Size, stamp and sum are checked because a refused insert must not update the entry it collides
  // with. Had 99 or 7 been added, ListBytes would no longer be 10.
  EXPECT_EQ(list.At(0).Size, 10);
  EXPECT_EQ(list.At(0).Time, 0x1C210000u);
  EXPECT_EQ(list.ListBytes(), 10);
}

TEST(MasterListModel, ListBytesIsTheSumOfTheEntriesThroughEveryChange) {
  MasterList list;
  EXPECT_EQ(list.ListBytes(), 0);
  list.Insert("C:\\A", 100, 0);
  list.Insert("C:\\B", 0, 0);  // a file of 0 bytes adds nothing
  list.Insert("C:\\C", 23, 0);
  EXPECT_EQ(list.ListBytes(), 123);
  // FirstThat hands back a pointer to the list's own entry, which is what Remove needs. The size
  // 23 occurs once, so the match is unambiguous.
  const MasterEntry* c = list.FirstThat([](const MasterEntry& e) { return e.Size == 23; });
  ASSERT_NE(c, nullptr);
  // The name is read while the entry is still in the list; c is not used after Remove.
  EXPECT_EQ(c->Name, "C:\\C");
  EXPECT_TRUE(list.Remove(c));
  EXPECT_EQ(list.ListBytes(), 100);
  // Equal to a listed entry in name, size and stamp, but a different object. Remove goes by the
  // address, so it returns false and both remaining entries stay.
  MasterEntry stranger("C:\\A", 100, 0);
  EXPECT_FALSE(list.Remove(&stranger)) << "only the list's own entries are removed";
  EXPECT_EQ(list.Count(), 2u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.ListBytes(), 0);
  // A Clear that dropped the entries but kept the old sum would give 110 here.
  list.Insert("C:\\TEN", 10, 0);  // after a clear, one 10-byte file gives 10
  EXPECT_EQ(list.ListBytes(), 10);
}

TEST(MasterListModel, NamesAreCutTo79Characters) {
  // The full name has 103 characters. The cut keeps the drive prefix of 3 and 76 of the letters,
  // and drops the end.
  const std::string longName = "C:\\" + std::string(100, 'N');
  MasterList list;
  list.Insert(longName, 1, 0);
  EXPECT_EQ(list.At(0).Name, longName.substr(0, 79));
}

TEST(MasterListModel, GrowsByFiveUpToTheLimitAndRefusesTheNextEntryWithoutLoss) {
  MasterList list;
  EXPECT_EQ(list.Capacity(), 20u);
  // In descending order, so that every entry goes to the front: the costliest order for the list.
  for (size_t i = kMasterListLimit; i-- > 0;) {
    // Five zero-padded digits make the text order equal to the numeric order, so F00000 ends up
    // first and F16379 last. A name takes 9 characters and its terminator, which fits in the
    // buffer.
    char name[16];
    std::snprintf(name, sizeof name, "C:\\F%05zu", i);
    ASSERT_EQ(list.Insert(name, 2, 0), InsertResult::kInserted) << name;
    // Twenty entries fill the initial room exactly; growth must wait until an insertion finds no
    // room left.
    if (list.Count() == 20) {
      EXPECT_EQ(list.Capacity(), 20u);
    }
    // The 21st entry forces the first step, from 20 to 25.
    if (list.Count() == 21) {
      EXPECT_EQ(list.Capacity(), 25u);
    }
    // Entries 22 to 25 use the room already made, and the 26th forces the next step to 30.
    if (list.Count() == 26) {
      EXPECT_EQ(list.Capacity(), 30u);
    }
  }
  EXPECT_EQ(list.Count(), kMasterListLimit);
  // From 20, 3272 steps of five reach 16380 exactly, so the last step neither overshoots the limit
  // nor falls short of it.
  EXPECT_EQ(list.Capacity(), kMasterListLimit);
  EXPECT_TRUE(list.IsFull());
  EXPECT_EQ(list.At(0).Name, "C:\\F00000");
  EXPECT_EQ(list.At(kMasterListLimit - 1).Name, "C:\\F16379");
  EXPECT_EQ(list.Insert("C:\\ONE.MORE", 5, 0), InsertResult::kFull);
  // The duplicate check comes before the check for room. A caller of a full list is therefore
  // still told that the file is already there, rather than that it did not fit.
  EXPECT_EQ(list.Insert("c:\\f00007", 5, 0), InsertResult::kDuplicate) << "a duplicate is still a duplicate";
  EXPECT_EQ(list.Count(), kMasterListLimit);
  EXPECT_EQ(list.IndexOf("C:\\ONE.MORE"), -1);
  // Each of the 16380 entries has 2 bytes, which gives 32760. The 5 bytes of the two refused
  // entries must not appear in the sum.
  EXPECT_EQ(list.ListBytes(), static_cast<int32_t>(2 * kMasterListLimit));
}

TEST_F(MasterListTest, DroppedFilesJoinUnderTheirNamesWithTheirSizesAndStampsAndMissingOnesAreLeftOut) {
  WriteFile("C:\\DATA\\A.TXT", "0123456789");
  WriteFile("C:\\DATA\\EMPTY.TXT", "");
  WriteFile("C:\\DATA\\SUB\\B.TXT", "bb");
  int32_t size = 0;
  DosDateTime stamp = 0;
  // The direct lookup gives reference values; the stamp is compared below with the one the dropped
  // file receives.
  ASSERT_TRUE(LookUpMarkedFile("C:\\DATA\\A.TXT", size, stamp));
  EXPECT_EQ(size, 10);
  EXPECT_NE(stamp, 0u);
  MasterList list;
  const AddResult first = AddDroppedFiles(
      list, {"C:\\DATA\\SUB\\B.TXT", "C:\\DATA\\GONE.TXT", "C:\\DATA\\A.TXT", "C:\\DATA\\EMPTY.TXT"});
  // The missing file is counted on its own and does not stop the files after it: B.TXT, A.TXT and
  // EMPTY.TXT still join, and an empty file counts as added.
  EXPECT_EQ(first.added, 3);
  EXPECT_EQ(first.notFound, 1);
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"C:\\DATA\\A.TXT", "C:\\DATA\\EMPTY.TXT", "C:\\DATA\\SUB\\B.TXT"}));
  EXPECT_EQ(list.At(0).Time, stamp);
  // The sum is 10 for A.TXT, 0 for EMPTY.TXT and 2 for B.TXT.
  EXPECT_EQ(list.ListBytes(), 12);
  // The same file dropped again adds nothing.
  const AddResult again = AddDroppedFiles(list, {"c:\\data\\a.txt"});
  // The lower-case path is counted as a duplicate, and its 10 bytes are not added a second time.
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.duplicates, 1);
  EXPECT_EQ(list.ListBytes(), 12);
  // A directory is found by the search as well, and joins with its size.
  EXPECT_EQ(AddDroppedFiles(list, {"C:\\DATA\\SUB"}).added, 1);
}

TEST_F(MasterListTest, AMarkedLineJoinsUnderTheCurrentDirectoryAndAVanishedFileWithNoSizeOrStamp) {
  WriteFile("C:\\DATA\\A.TXT", "abc");
  MasterList list;
  EXPECT_EQ(AddMarkedFile(list, "C:\\DATA", "A.TXT"), InsertResult::kInserted);
  // This directory ends in a backslash and the one above does not. Both must give exactly one
  // backslash before the file name, as the stored names below show.
  EXPECT_EQ(AddMarkedFile(list, "C:\\DATA\\", "GONE.TXT"), InsertResult::kInserted);
  // The name is compared after it is joined to the directory, so a.txt meets the full path of the
  // first entry.
  EXPECT_EQ(AddMarkedFile(list, "C:\\DATA", "a.txt"), InsertResult::kDuplicate);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(0).Name, "C:\\DATA\\A.TXT");
  EXPECT_EQ(list.At(0).Size, 3);
  EXPECT_NE(list.At(0).Time, 0u);
  EXPECT_EQ(list.At(1).Name, "C:\\DATA\\GONE.TXT");
  // Unlike a missing dropped file, a marked line whose file is gone still joins the list; zero for
  // size and stamp shows that the lookup found nothing.
  EXPECT_EQ(list.At(1).Size, 0);
  EXPECT_EQ(list.At(1).Time, 0u);
}

}  // namespace
}  // namespace csk::test
