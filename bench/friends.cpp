/*
 * Times the steps of a friend search on made-up data: a generated address book is read and
 * digested, matched members are merged into its people, and the found friends are scrolled in a
 * table. The address book benchmarks call device() first and writeBook() second, because the book
 * is written under the sandbox's home and the contacts setting is pointed at it. The book is
 * written once per process and shared by the benchmarks that need it. The QR Code benchmarks stand
 * apart and use neither.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "TableScrollBench.h"

#include "app/friends/FoundFriendRows.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/QREncoder.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/service/AddressBookManager.h"
#include "app/shell/FriendsPortAdapters.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Digest.h"

// The friend search's budgets: the digest list of a 5,000-person address book (10,000
// numbers, read from vCards), merging 1,000 matched members into it, drawing QR Codes
// (the own code at M/v2, and the largest symbol), and scrolling 1,000 found friends within
// a frame (16.7 ms).
namespace {

using benchdevice::device;

// The last group, 10000 + i, differs for each i, so no number comes twice although the middle
// group repeats after 9,000. For example, 0 gives 090-1000-10000 and 9999 gives 090-1999-19999.
std::string numberOf(int i) {
    return "090-" + std::to_string(1000 + i % 9000) + "-" + std::to_string(10000 + i);
}

void writeBook() {
    static bool written = false;
    if (written)
        return;
    const auto folder = foundation::Sandbox::home() / "Media" / "Contacts";
    std::filesystem::create_directories(folder);
    foundation::Config::shared().set("contacts.folder", folder.string());
    // Binary, so that the CR LF line ends that vCard asks for are written as they stand. The
    // stream is closed, and its buffer flushed, when the function returns.
    std::ofstream out(folder / "book.vcf", std::ios::binary);
    for (int i = 0; i < 5000; ++i) {
        // Person i has the numbers 2i and 2i + 1: person 3 has 6 and 7. The second is written with
        // +81 in front, so that the book holds both spellings.
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" << i << ";Given" << i << ";;;\r\n"
            << "TEL;TYPE=CELL:" << numberOf(2 * i) << "\r\nTEL;TYPE=HOME:+81 "
            << numberOf(2 * i + 1) << "\r\nEND:VCARD\r\n";
    }
    written = true;
}

void BM_DigestListOf5000Contacts(benchmark::State& state) {
    device();
    writeBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(AddressBookManager::addressBookGetPhoneNumber());
}
BENCHMARK(BM_DigestListOf5000Contacts)->Unit(benchmark::kMillisecond);

void BM_Merge1000Members(benchmark::State& state) {
    device();
    writeBook();
    const auto contacts = AddressBookManager::addressBookGetPersonList();
    Json friends = Json::array();
    for (int i = 0; i < 1000; ++i) {
        // Every fifth person is a member. The index goes up to 999 × 5 = 4,995, so the list has to
        // hold nearly all of the 5,000 people.
        const auto& phones = contacts[std::size_t(i * 5)].record["phones"];
        friends.push_back({{"phoneNumber", phones[0]},
                           {"identifier", i},
                           {"follow", i % 2 == 0},
                           {"lirvaneUser", 1}});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FoundFriendRows::mergeContacts(contacts, friends));
}
BENCHMARK(BM_Merge1000Members)->Unit(benchmark::kMillisecond);

void BM_QRCodeOwnCode(benchmark::State& state) {
    auto encoder = std::make_unique<QREncoder>();
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder->encodeData(QREncoder::LevelM, 2, 1, -1, "123456789", 0));
}
BENCHMARK(BM_QRCodeOwnCode)->Unit(benchmark::kMicrosecond);

void BM_QRCodeVersion40L(benchmark::State& state) {
    // Lower-case letters are not in the QR Code's alphanumeric set and need byte mode, where
    // version 40 at level L takes at most 2,953 bytes. 2,900 come close to filling it.
    const std::string text(2900, 'x');
    auto encoder = std::make_unique<QREncoder>();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            encoder->encodeData(QREncoder::LevelL, 40, 0, -1, text.data(), int(text.size())));
}
BENCHMARK(BM_QRCodeVersion40L)->Unit(benchmark::kMillisecond);

// Found Facebook friends, members and others alternating, without pictures (the icons
// come from the image cache apart from the frame).
std::vector<SettingFriendDetailViewController::Row> foundFriends() {
    std::vector<SettingFriendDetailViewController::Row> rows;
    for (int i = 0; i < 1000; ++i) {
        SettingFriendDetailViewController::Row row;
        // Member and followed go by 2 and by 3, so all four combinations of the two appear within
        // any six rows.
        row.record = {{"identifier", 100 + i},
                      {"displayName", "Found friend " + std::to_string(i)},
                      {"lirvaneUser", i % 2 == 0},
                      {"follow", i % 3 == 0},
                      {"facebookId", "fb" + std::to_string(i)}};
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_ScrollThousandFoundFriends(benchmark::State& state) {
    device();
    auto screen = std::make_shared<SettingFriendDetailViewController>(FriendsPortAdapters::make());
    screen->setSnsKind(0);
    // The list screen's own table and rows, without the requests of its first appearance.
    screen->loadView();
    screen->setFriendList(foundFriends());
    auto table = screen->listTable();
    // At 44 points a row, 455 points show 11 or 12 rows at a time, those cut off at the edges
    // included.
    table->setFrame(ui::Rect(0, 0, 320, 455));
    table->setRowHeight(44);
    table->setDataSource(screen);
    tablescrollbench::scrollFrames(state, *table);
}
BENCHMARK(BM_ScrollThousandFoundFriends)->Unit(benchmark::kMillisecond);

}  // namespace
