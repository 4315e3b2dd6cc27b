// PDF pages through tavrik-pdf-helper: documents made here and changed by qpdf (passwords,
// turned pages), pages compared with pdftoppm at the same scale, the worker's failures, and a
// helper that crashes or stops answering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fs/disk_fs.h"
#include "ui/views/images/image_store.h"
#include "ui/views/images/pdf_pages.h"
#include "ui/views/images/tests/picture_fixtures.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {
namespace pdf_pages_test {

namespace sfs = std::filesystem;

struct FixturePage {
    int width, height;  // points
    const char* fill;   // "r g b" of a rectangle inset by a fifth of each side
};

// A PDF of the pages, with a correct cross-reference table.
std::string make_pdf(const std::vector<FixturePage>& pages) {
    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const FixturePage& p = pages[i];
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.width) + " " +
                          std::to_string(p.height) + "] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        const std::string content = std::string(p.fill) + " rg " + std::to_string(p.width / 5) + " " +
                                    std::to_string(p.height / 5) + " " + std::to_string(p.width * 3 / 5) + " " +
                                    std::to_string(p.height * 3 / 5) + " re f";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// qpdf exits with 3 for warnings it recovered from.
bool run_qpdf(std::vector<std::string> args) {
    args.insert(args.begin(), "qpdf");
    return picture_fixtures::run_tool(std::move(args), {0, 3});
}
using picture_fixtures::have_tool;
using picture_fixtures::read_file;
using picture_fixtures::run_tool;

// The helper built beside the program: build/<kind>/app/, next to this program's build/<kind>/ui/.
sfs::path built_helper() {
    return sfs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "tavrik-pdf-helper";
}

class NullMaker final : public TextureMaker {
public:
    std::atomic<int> made{0};
    ImTextureID make(std::string_view, const RgbaPixels&) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++made));
    }
    void release(ImTextureID) override {}
};

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdftoppm"}) {
            if (have_tool(tool)) continue;
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << tool << " (packages qpdf, poppler-utils) is needed";
            GTEST_SKIP() << tool << " is missing (packages qpdf, poppler-utils)";
        }
        ASSERT_TRUE(sfs::exists(built_helper())) << built_helper();
        dir = sfs::temp_directory_path() / ("tavrik-pdf-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sfs::remove_all(dir);
        sfs::create_directories(dir);
        write("two.pdf", make_pdf({{200, 100, "1 0 0"}, {100, 300, "0 0 1"}}));
        ASSERT_TRUE(run_qpdf({path("two.pdf"), "--encrypt", "user", "owner", "256", "--", path("locked.pdf")}));
        ASSERT_TRUE(run_qpdf({path("two.pdf"), "--encrypt", "", "owner", "256", "--", path("owner.pdf")}));
        ASSERT_TRUE(run_qpdf({path("two.pdf"), "--rotate=+90:1", "--", path("turned.pdf")}));
        set_texture_maker(maker);
    }
    void TearDown() override {
        set_texture_maker(nullptr);
        if (!dir.empty()) sfs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Frames go by until the answer is neither Loading nor Pending.
    PdfPageState settle(PdfPages& pdf, const std::string& name, std::uint64_t page, float width) {
        auto fs = std::make_shared<DiskFs>(dir);
        PdfSourceResolver resolve = [fs, name] { return std::optional(std::pair<std::shared_ptr<Fs>, std::string>(fs, name)); };
        PdfPageState s = request_pdf_page(pdf, path(name), resolve, page, width);
        for (int i = 0; i < 2000 && (s.kind == PdfPageState::Kind::Loading || s.kind == PdfPageState::Kind::Pending ||
                                     (s.kind == PdfPageState::Kind::Ready && !exact(pdf, name, page, width)));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            now += 0.05;
            poll_pdf_results(pdf, now);
            s = request_pdf_page(pdf, path(name), resolve, page, width);
        }
        return s;
    }
    bool exact(PdfPages& pdf, const std::string& name, std::uint64_t page, float width) {
        auto it = pdf.pages.find(PdfPageKey{pdf_document_hash(path(name)), page, pdf_width_bucket_of(width, pdf.max_side)});
        return it != pdf.pages.end() && it->second.kind != PdfPageEntry::Kind::Pending;
    }

    sfs::path dir;
    std::shared_ptr<NullMaker> maker = std::make_shared<NullMaker>();
    double now = 1.0;
};

TEST(PdfWidthRule, RoundsUpToBucketsWithinTheTextureSide) {
    struct Row {
        float width;
        std::uint32_t max_side;
        std::uint32_t bucket;
    };
    const Row rows[] = {
        {std::nanf(""), 16384, 128}, {-5.0f, 16384, 128},   {0.5f, 16384, 128},  {128.0f, 16384, 128},
        {128.01f, 16384, 256},       {1e12f, 16384, 16384}, {1e30f, 8192, 8192}, {300.0f, 0, 1},
        {std::numeric_limits<float>::infinity(), 4000, 4000},
    };
    for (const Row& r : rows) EXPECT_EQ(pdf_width_bucket_of(r.width, r.max_side), r.bucket) << r.width << " " << r.max_side;
}

TEST(PdfDrawSize, KeepsTheAspectWithinTheLimits) {
    // A 200 × 100 page at 256: scale 1.28. A tall page is held to the texture side.
    PdfDrawSize a = pdf_draw_size({200, 100}, 256, 16384);
    EXPECT_DOUBLE_EQ(a.scale, 1.28);
    EXPECT_EQ(a.width, 256u);
    EXPECT_EQ(a.height, 128u);
    PdfDrawSize tall = pdf_draw_size({10, 100000}, 1024, 4096);
    EXPECT_EQ(tall.height, 4096u);
    EXPECT_EQ(tall.width, 1u);
    // A page of no width draws one pixel, never a division's infinity.
    PdfDrawSize empty = pdf_draw_size({0, 0}, 256, 16384);
    EXPECT_EQ(empty.width, 1u);
    EXPECT_EQ(empty.height, 1u);
}

TEST(PdfTextures, NearestAndBudgetFollowUseAndDistance) {
    PdfPageMap pages;
    auto ready = [&](std::uint64_t doc, std::uint64_t page, std::uint32_t width, double used, std::uint64_t bytes) {
        PdfPageEntry e;
        e.kind = PdfPageEntry::Kind::Ready;
        e.texture = std::make_shared<IconTexture>(nullptr, reinterpret_cast<ImTextureID>(page * 1000 + width));
        e.last_used = used;
        e.bytes = bytes;
        pages[PdfPageKey{doc, page, width}] = std::move(e);
    };
    ready(1, 0, 256, 0.0, 100);
    ready(1, 3, 128, 5.0, 100);
    ready(1, 3, 512, 9.0, 100);
    ready(2, 2, 256, 1.0, 100);
    // Page 2 of document 1 at 384: pages 3 are nearer than page 0; among them 512 is nearer.
    auto near = nearest_pdf_texture(pages, {1, 2, 384}, 20.0);
    ASSERT_TRUE(near);
    EXPECT_EQ((*near)->id(), reinterpret_cast<ImTextureID>(3512));
    EXPECT_EQ(pages.at(PdfPageKey{1, 3, 512}).last_used, 20.0);
    EXPECT_FALSE(nearest_pdf_texture(pages, {3, 0, 128}, 20.0));
    // Over a 250-byte budget at 10.0 with 2 s protection: the oldest go first, never page 3 at 512
    // (just used) and the budget stops once met.
    evict_pdf_textures(pages, 250, 10.0, 2.0);
    EXPECT_FALSE(pages.contains(PdfPageKey{1, 0, 256}));
    EXPECT_FALSE(pages.contains(PdfPageKey{2, 2, 256}));
    EXPECT_TRUE(pages.contains(PdfPageKey{1, 3, 128}));
    EXPECT_TRUE(pages.contains(PdfPageKey{1, 3, 512}));
    evict_pdf_textures(pages, 0, 10.0, 2.0);
    EXPECT_FALSE(pages.contains(PdfPageKey{1, 3, 128}));
    EXPECT_TRUE(pages.contains(PdfPageKey{1, 3, 512}));
}

TEST_F(PdfTest, HelperOpensReportsSizesAndPasswords) {
    PdfHelper helper(built_helper(), std::chrono::seconds(20));
    struct Row {
        std::string file;
        HelperOpened::Kind kind;
        std::vector<PdfPageSize> sizes;
    };
    const Row rows[] = {
        {"two.pdf", HelperOpened::Kind::Ok, {{200, 100}, {100, 300}}},
        {"owner.pdf", HelperOpened::Kind::Ok, {{200, 100}, {100, 300}}},
        {"turned.pdf", HelperOpened::Kind::Ok, {{100, 200}, {100, 300}}},
        {"locked.pdf", HelperOpened::Kind::Locked, {}},
    };
    std::uint32_t slot = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        std::optional<HelperOpened> got = helper.open(slot++, read_file(dir / r.file));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->kind, r.kind);
        EXPECT_EQ(got->sizes, r.sizes);
    }
    std::optional<HelperOpened> junk = helper.open(slot++, "not a PDF at all");
    ASSERT_TRUE(junk);
    EXPECT_EQ(junk->kind, HelperOpened::Kind::Unreadable);
    // Cut at several points: a failure text or a repaired document, never a fault.
    const std::string whole = read_file(dir / "two.pdf");
    for (std::size_t cut : {std::size_t{9}, whole.size() / 3, whole.size() / 2, whole.size() - 30}) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(helper.open(slot++, whole.substr(0, cut)));
        EXPECT_TRUE(helper.running());
    }
}

TEST_F(PdfTest, PageMatchesPdftoppmAtTheSameScale) {
    PdfHelper helper(built_helper(), std::chrono::seconds(20));
    ASSERT_TRUE(helper.open(1, read_file(dir / "two.pdf")));
    const PdfDrawSize size = pdf_draw_size({200, 100}, 256, 16384);
    auto drawn = helper.draw(1, 0, size.scale, size.width, size.height);
    ASSERT_TRUE(drawn && *drawn);
    const RgbaPixels& ours = **drawn;
    ASSERT_EQ(ours.width, 256u);
    ASSERT_EQ(ours.height, 128u);
    ASSERT_TRUE(run_tool({"pdftoppm", "-f", "1", "-l", "1", "-r", "92.16", "-singlefile", path("two.pdf"), path("theirs")}));
    const std::string ppm = read_file(dir / "theirs.ppm");
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, top = 0;
    head >> magic >> w >> h >> top;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 128);
    const std::size_t start = static_cast<std::size_t>(head.tellg()) + 1;
    int worst = 0;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(ours.rgba[i * 4 + c]) - int(std::uint8_t(ppm[start + i * 3 + c]))));
        ASSERT_EQ(ours.rgba[i * 4 + 3], 255);
    }
    EXPECT_LE(worst, 2);
    // The middle is the red rectangle, the corner the white paper.
    const std::size_t mid = (64 * 256 + 128) * 4, corner = 0;
    EXPECT_EQ(ours.rgba[mid], 255);
    EXPECT_EQ(ours.rgba[mid + 2], 0);
    EXPECT_EQ(ours.rgba[corner + 2], 255);
}

TEST_F(PdfTest, AHelperThatCrashesOrHangsIsReplaced) {
    const std::string doc = read_file(dir / "two.pdf");
    // Helpers that fault the first time they start (aborting once a request arrives, or never
    // answering) and are the real helper after that.
    const std::pair<const char*, const char*> faults[] = {{"aborts", "head -c 1 > /dev/null; kill -ABRT $$"},
                                                          {"hangs", "exec sleep 100"}};
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        const sfs::path script = dir / name;
        const std::string flag = path(std::string(name) + ".started");
        std::ofstream(script) << "#!/bin/sh\nif [ -e '" << flag << "' ]; then exec '" << built_helper().string()
                              << "'; fi\ntouch '" << flag << "'\n" << fault << "\n";
        sfs::permissions(script, sfs::perms::owner_all);
        PdfHelper helper(script, std::chrono::milliseconds(500));
        EXPECT_FALSE(helper.open(1, doc));
        EXPECT_FALSE(helper.running());
        // The next call starts a fresh helper.
        std::optional<HelperOpened> reopened = helper.open(1, doc);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->kind, HelperOpened::Kind::Ok);
        auto drawn = helper.draw(1, 0, 1.0, 200, 100);
        ASSERT_TRUE(drawn);
        EXPECT_TRUE(*drawn);
    }
}

TEST_F(PdfTest, WorkerDrawsPagesAndReportsFailures) {
    write("empty.pdf", "");
    write("big.pdf", "");
    sfs::resize_file(dir / "big.pdf", 536'870'913);  // sparse
    PdfPages pdf;
    pdf.settings.helper = built_helper();
    PdfPageState first = settle(pdf, "two.pdf", 1, 300.0f);
    ASSERT_EQ(first.kind, PdfPageState::Kind::Ready) << first.message;
    EXPECT_EQ(first.page_count, 2u);
    EXPECT_FLOAT_EQ(first.aspect, 3.0f);
    EXPECT_TRUE(first.texture);
    // Asking past the end once the sizes are known shows the last page.
    EXPECT_EQ(request_pdf_page(pdf, path("two.pdf"), nullptr, 9, 300.0f).texture, first.texture);
    struct Row {
        std::string file;
        std::uint64_t page;
        std::string_view text;
    };
    const Row rows[] = {
        {"locked.pdf", 0, pdf_locked},   {"empty.pdf", 0, couldnt_read_pdf},
        {"big.pdf", 0, pdf_too_large},   {"missing.pdf", 0, couldnt_read_pdf},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        PdfPageState s = settle(pdf, r.file, r.page, 256.0f);
        EXPECT_EQ(s.kind, PdfPageState::Kind::Failed);
        EXPECT_EQ(s.message, r.text);
    }
    // Past the end before the sizes were known: that job fails, and the request, now clamped,
    // shows the last page.
    PdfPageState past = settle(pdf, "turned.pdf", 7, 256.0f);
    const PdfPageEntry& job = pdf.pages.at(PdfPageKey{pdf_document_hash(path("turned.pdf")), 7, 256});
    EXPECT_EQ(job.message, no_such_page);
    EXPECT_NE(past.kind, PdfPageState::Kind::Failed);
    EXPECT_EQ(past.page_count, 2u);
    // A resolver that finds nothing fails at once and stores nothing.
    EXPECT_EQ(request_pdf_page(pdf, "/nowhere.pdf", [] { return std::nullopt; }, 0, 256.0f).message, couldnt_read_pdf);
    EXPECT_FALSE(pdf.documents.contains("/nowhere.pdf"));
    // Forgotten failures are asked again; the ready document stays.
    forget_pdf_failures(pdf);
    EXPECT_FALSE(pdf.documents.contains(path("locked.pdf")));
    EXPECT_TRUE(pdf.documents.contains(path("two.pdf")));
}

// No thread for the drawer, or no memory for a page: that page fails with why, and the next
// page asked for is drawn.
TEST_F(PdfTest, NoThreadOrNoMemoryFailsThePageWithWhy) {
    struct Row {
        Fault fault;
        std::string message;
    };
    for (const Row& r : {Row{Fault::no_thread, "Couldn't read PDF: no thread could be started"},
                         Row{Fault::out_of_memory, "Couldn't read PDF: ran out of memory"}}) {
        PdfPages pdf;
        pdf.settings.helper = built_helper();
        arm_fault(FaultSite::pdf_worker, r.fault);
        PdfPageState failed = settle(pdf, "two.pdf", 0, 256.0f);
        disarm_faults();
        EXPECT_EQ(failed.kind, PdfPageState::Kind::Failed) << r.message;
        EXPECT_EQ(failed.message, r.message);
        forget_pdf_failures(pdf);
        PdfPageState next = settle(pdf, "two.pdf", 1, 256.0f);
        EXPECT_EQ(next.kind, PdfPageState::Kind::Ready) << r.message << ": " << next.message;
    }
}

TEST_F(PdfTest, AHelperCrashFailsOneJobAndTheNextStartsAFreshOne) {
    // A helper that crashes the first time it is started, then is the real one.
    const sfs::path script = dir / "crashing-helper";
    std::ofstream(script) << "#!/bin/sh\nif [ -e '" << path("started") << "' ]; then exec '" << built_helper().string()
                          << "'; fi\ntouch '" << path("started") << "'\nkill -SEGV $$\n";
    sfs::permissions(script, sfs::perms::owner_all);
    PdfPages pdf;
    pdf.settings.helper = script;
    PdfPageState crashed = settle(pdf, "two.pdf", 0, 256.0f);
    EXPECT_EQ(crashed.kind, PdfPageState::Kind::Failed);
    EXPECT_EQ(crashed.message, couldnt_draw_page);
    forget_pdf_failures(pdf);
    PdfPageState drawn = settle(pdf, "two.pdf", 0, 256.0f);
    EXPECT_EQ(drawn.kind, PdfPageState::Kind::Ready) << drawn.message;
    EXPECT_FLOAT_EQ(drawn.aspect, 0.5f);
}

TEST_F(PdfTest, NotesFindTheirPdfThroughThePictureStore) {
    ImageStore store;
    store.fs = std::make_shared<DiskFs>(dir);
    store.pdf.settings.helper = built_helper();
    PdfPageState s = request_pdf(store, "two.pdf", std::nullopt, dir, 0, 256.0f);
    for (int i = 0; i < 2000 && s.kind != PdfPageState::Kind::Ready && s.kind != PdfPageState::Kind::Failed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        upload_pictures(store, now += 0.05, true);
        s = request_pdf(store, "two.pdf", std::nullopt, dir, 0, 256.0f);
    }
    EXPECT_EQ(s.kind, PdfPageState::Kind::Ready) << s.message;
    struct Row {
        const char* source;
        std::string_view message;
    };
    for (const Row& r : {Row{"https://example.com/a.pdf", "Remote PDFs aren't loaded"},
                         Row{"http://example.com/two.pdf", "Remote PDFs aren't loaded"},
                         Row{"nothing.pdf", "PDF not found"}}) {
        const PdfPageState failed = request_pdf(store, r.source, std::nullopt, dir, 0, 256.0f);
        EXPECT_EQ(failed.kind, PdfPageState::Kind::Failed) << r.source;
        EXPECT_EQ(failed.message, r.message) << r.source;
    }
}

}  // namespace pdf_pages_test
}  // namespace
}  // namespace tavrik
