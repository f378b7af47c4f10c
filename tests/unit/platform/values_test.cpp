// CString, the arrays, CRect and CFile.
#include <afx.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// The literal holds 27 characters besides its final NUL: 19 of label, a NUL, 5 of pattern and two
// more NULs. The length is passed explicitly because a constructor that stops at the first NUL
// would keep 19.
TEST(CString, EmbeddedNulsCountInLengthAndSurviveCopies) {
    const char raw[] = "Media files (*.mpg)\0*.mpg\0\0";
    CString s(raw, (int)sizeof raw - 1);
    EXPECT_EQ(s.GetLength(), (int)sizeof raw - 1);
    CString copy = s + CString("x", 1);
    EXPECT_EQ(copy.GetLength(), s.GetLength() + 1);
    EXPECT_EQ(std::string(copy.GetString(), (size_t)copy.GetLength()),
              std::string(raw, sizeof raw - 1) + "x");
    // The first star is at index 13. The NUL after the label is at 19, so Mid(20, 5) reads the
    // pattern beyond it.
    EXPECT_EQ(s.Find('*', 1), 13);
    EXPECT_EQ(s.Mid(20, 5).GetLength(), 5);
}

// Counts and positions outside the text are clamped instead of failing: a negative count or a
// start past the end gives an empty string, too large a count gives the whole text, and a search
// from past the end finds nothing.
TEST(CString, PartsAndSearchesClampLikeMfc) {
    CString s("Tarnwell.dll");
    EXPECT_STREQ(s.Left(8), "Tarnwell");
    EXPECT_STREQ(s.Right(3), "dll");
    EXPECT_STREQ(s.Mid(9), "dll");
    EXPECT_STREQ(s.Mid(50), "");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Right(99), "Tarnwell.dll");
    EXPECT_EQ(s.ReverseFind('.'), 8);
    EXPECT_EQ(s.ReverseFind('/'), -1);
    EXPECT_EQ(s.Find("well"), 4);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find('l', 99), -1);
}

TEST(CString, FormatAndCompare) {
    CString t;
    t.Format("%.2d:%.2d:%.2d", 1, 2, 3);
    EXPECT_STREQ(t, "01:02:03");
    t.AppendFormat("/%s", "x");
    EXPECT_STREQ(t, "01:02:03/x");
    CString big;
    // A result of 5000 characters shows that formatting is not bound to a small fixed buffer.
    big.Format("%s", std::string(5000, 'a').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
    EXPECT_EQ(CString("mpg").CompareNoCase("MPG"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE(CString("a") != CString("b"));
    // Byte order: UTF-8 text compares by its bytes.
    EXPECT_LT(CString("z").Compare("Ж"), 0);
}

TEST(CString, BufferReleaseTakesLengthUpToNulOrAsGiven) {
    CString s;
    char* p = s.GetBuffer(16);
    strcpy(p, "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    p = s.GetBuffer(10);
    memcpy(p, "ab\0cd", 5);
    // The explicit count keeps the NUL inside the text. Without it the length would be taken up to
    // that NUL and come out as 2.
    s.ReleaseBuffer(5);
    EXPECT_EQ(s.GetLength(), 5);
}

TEST(CString, EditingOperations) {
    CString s("  \"a path\"  ");
    s.Trim();
    EXPECT_STREQ(s, "\"a path\"");
    s.Trim('"');
    EXPECT_STREQ(s, "a path");
    EXPECT_EQ(s.Replace(" ", "_"), 1);
    EXPECT_STREQ(s, "a_path");
    s.MakeUpper();
    EXPECT_STREQ(s, "A_PATH");
    // Removes "A_" and leaves "PATH", in front of which the next line puts "my".
    s.Delete(0, 2);
    s.Insert(0, "my");
    EXPECT_STREQ(s, "myPATH");
}

TEST(Arrays, StringAndPointerArrays) {
    CStringArray a;
    EXPECT_EQ(a.Add("one"), 0);
    a.Add("three");
    a.InsertAt(1, "two");
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_STREQ(a[1], "two");
    a.RemoveAt(0);
    EXPECT_STREQ(a.GetAt(0), "two");
    // The array holds two entries here, so setting index 4 grows it to five and fills indexes 2
    // and 3 with empty strings.
    a.SetAtGrow(4, "five");
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_STREQ(a[3], "");
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());

    CPtrArray p;
    int x = 1, y = 2;
    p.Add(&x);
    p.Add(&y);
    EXPECT_EQ(p.GetAt(1), &y);
    // Removal shifts the later pointers down and leaves what they point to alone; x and y are
    // locals.
    p.RemoveAt(0);
    EXPECT_EQ(p[0], &y);
    EXPECT_EQ(p.GetUpperBound(), 0);
}

TEST(CRect, ArithmeticAndSetOperations) {
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20))); // right and bottom are exclusive
    CRect i;
    EXPECT_TRUE(i.IntersectRect(&r, CRect(100, 60, 200, 200)));
    EXPECT_EQ(i, CRect(100, 60, 110, 70));
    // With no overlap the call returns false and also resets the target to the null rectangle,
    // replacing the earlier result.
    EXPECT_FALSE(i.IntersectRect(&r, CRect(200, 200, 300, 300)));
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    u.UnionRect(&r, CRect(0, 0, 5, 5));
    // The union is the smallest rectangle around both, so it includes area that belongs to
    // neither.
    EXPECT_EQ(u, CRect(0, 0, 110, 70));
    r.DeflateRect(1, 2);
    EXPECT_EQ(r, CRect(11, 22, 109, 68));
    r.OffsetRect(-11, -22);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
}

TEST(CFile, WriteReadSeekAndFailuresAsResults) {
    char tmpl[] = "/tmp/vp_cfile_XXXXXX";
    // mkstemp creates the file and writes its name over the X's in tmpl. Only the name is needed,
    // so the descriptor is closed at once.
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        CFile f;
        ASSERT_TRUE(f.Open(tmpl, CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(f.Write("0123456789", 10), 10u);
        f.Close();
    }
    {
        // A constructor has no result to return, so success is read from m_hFile.
        CFile f(tmpl, CFile::modeRead);
        ASSERT_NE(f.m_hFile, CFile::hFileNull);
        EXPECT_EQ(f.GetLength(), 10u);
        f.Seek(4, CFile::begin);
        char buf[16] = {};
        EXPECT_EQ(f.Read(buf, sizeof buf), 6u); // a short read at the end, not a failure
        EXPECT_STREQ(buf, "456789");
        EXPECT_EQ(f.Write("x", 1), 0u); // opened for reading
    }
    {
        CFile f;
        // modeNoTruncate makes modeCreate keep an existing file, so the ten bytes written above
        // are still there.
        ASSERT_TRUE(f.Open(tmpl, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
        EXPECT_EQ(f.GetLength(), 10u);
    }
    CFile missing;
    CFileException e;
    EXPECT_FALSE(missing.Open("/nonexistent/dir/file", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    // Reading from a file that never opened gives 0 bytes. The buffer is the path itself, which
    // Remove still needs below.
    EXPECT_EQ(missing.Read(tmpl, 1), 0u);
    EXPECT_FALSE(CFile().Open("/tmp", CFile::modeRead)); // a folder is no file
    EXPECT_TRUE(CFile::Remove(tmpl));
}

// Case beyond ASCII: one rule for comparing and for changing case, so that two paths are the
// same without regard to case exactly when they lower alike; bytes that are not UTF-8 stay.
TEST(CString, CaseOfLettersBeyondAscii) {
    // lowerA and upperA are the expected forms of a; b is checked only through the comparisons.
    // The last row splits its literals because a hex escape would otherwise take the following
    // letter A as another digit.
    struct Case {
        const char *a, *b;
        bool same;
        const char *lowerA, *upperA;
    } cases[] = {
        {"C:/Записи/Камера.MPG", "c:/записи/камера.mpg", true, "c:/записи/камера.mpg",
         "C:/ЗАПИСИ/КАМЕРА.MPG"},
        {"ЁЖИК", "ёжик", true, "ёжик", "ЁЖИК"},
        {"Straße", "STRASSE", false, "straße", "STRAßE"}, // ß has no simple upper case
        {"ÀÉÎÕÜ", "àéîõü", true, "àéîõü", "ÀÉÎÕÜ"},
        {"Ωmega", "ωMEGA", true, "ωmega", "ΩMEGA"},
        {"A\xD0", "a\xD0", true, "a\xD0", "A\xD0"}, // a lone lead byte stays
        {"\xFF\xFEZ", "\xFF\xFEz", true, "\xFF\xFEz",
         "\xFF\xFEZ"},                                          // invalid bytes compare as bytes
        {"\xC0\x81", "\xC0\x81", true, "\xC0\x81", "\xC0\x81"}, // overlong: not a letter
        {"Ж", "Ш", false, "ж", "Ж"},
        {"mpg", "MPGX", false, "mpg", "MPG"},
        // Equal bytes up to inside a character, or a long equal start, then case differs.
        {"xЖ", "xж", true, "xж", "XЖ"},
        {"/Записи/Камера/Б.mpg", "/Записи/Камера/б.MPG", true, "/записи/камера/б.mpg",
         "/ЗАПИСИ/КАМЕРА/Б.MPG"},
        {"\xE2\x82"
         "A",
         "\xE2\x82\xAC", false,
         "\xE2\x82"
         "a",
         "\xE2\x82"
         "A"},
    };
    for (const Case& c : cases) {
        CString a(c.a), b(c.b);
        EXPECT_EQ(a.CompareNoCase(c.b) == 0, c.same) << c.a << " / " << c.b;
        CString la = a, lb = b, ua = a;
        la.MakeLower();
        lb.MakeLower();
        ua.MakeUpper();
        EXPECT_STREQ(la, c.lowerA) << c.a;
        EXPECT_STREQ(ua, c.upperA) << c.a;
        EXPECT_EQ(la == lb, c.same) << "the same rule as CompareNoCase: " << c.a;
        // Swapping the operands must exactly negate the result, not merely flip its sign.
        EXPECT_EQ(a.CompareNoCase(c.b), -b.CompareNoCase(c.a)) << c.a;
        EXPECT_EQ(a.CompareNoCase(c.b), la.Compare(lb)) << "the order of the lowered texts";
    }
    EXPECT_LT(CString("Ж").CompareNoCase("ш"), 0);
    EXPECT_GT(CString("ш").CompareNoCase("Ж"), 0);
}
