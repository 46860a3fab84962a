/*
 * Keeps annotations (rectangles, lines, arrows, points and texts) in a linked list whose head and
 * tail pointers belong to the caller, and converts them from and to lines of text. Reading a line
 * splits it into a type word and keyword=value pairs, takes the coordinates out first, collects
 * the remaining pairs in a separate property set, and only then creates the list node and merges
 * the properties into it. The merge is steered by flag bits, one per option, so options the line
 * did not name leave the new node's own settings alone. Writing goes the other way and emits the
 * options that differ from the defaults. The type names and the keyword table therefore have to
 * agree between reader and writer.
 */
#include "model/annotation.h"

#include "input/message.h"
#include "input/stream.h"
#include "model/list.h"
#include "options/format.h"
#include "options/tokenizer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The marker a point annotation is made with, before its options apply.
constexpr short point_markertype = 4;

} // namespace

// The node belongs to the caller and is in no list yet.
CNannotation *CNmake_annotation(int ID)
{
    // The nothrow form gives null when memory runs out, which is why callers up to the line parser
    // test the result instead of catching an exception.
    CNannotation *A = new (std::nothrow) CNannotation;
    if (A) A->ID = ID;
    return A;
}

// Deletes without unlinking, so it suits only a node that is in no list. A linked node has to go
// through CNdelete_annotation, or its neighbours would keep pointing at freed memory. Null is
// accepted, as delete ignores it.
void CNfree_annotation(CNannotation *A)
{
    delete A;
}

// Appends at the tail, so the list keeps the order of creation. When the allocation fails, head
// and tail stay as they were and null is returned. The list owns the new node, and the returned
// pointer is only for filling it in.
CNannotation *CNinsert_annotation(CNannotation *&annothead, CNannotation *&annottail, int ID)
{
    CNannotation *A = CNmake_annotation(ID);
    if (A) cnlist::link_tail(annothead, annottail, A);
    return A;
}

namespace {

// Common path of the five creators below: link a node, then fill in its type and points. The
// property set keeps the values it was constructed with.
CNannotation *insert_typed(CNannotation *&annothead, CNannotation *&annottail, short type,
                           CNcoord pt1, CNcoord pt2, int ID)
{
    CNannotation *A = CNinsert_annotation(annothead, annottail, ID);
    if (!A) return nullptr;
    A->type = type;
    A->pt1 = pt1;
    A->pt2 = pt2;
    return A;
}

} // namespace

// The two points are stored as given. They are not sorted into a lower and an upper corner, so a
// caller that needs that order has to establish it.
CNannotation *CNcreate_rect_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x1, double y1, double z1,
                                       double x2, double y2, double z2, int ID)
{
    return insert_typed(annothead, annottail, CN_AN_RECT, {x1, y1, z1}, {x2, y2, z2}, ID);
}

CNannotation *CNcreate_line_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x1, double y1, double z1,
                                       double x2, double y2, double z2, int ID)
{
    return insert_typed(annothead, annottail, CN_AN_LINE, {x1, y1, z1}, {x2, y2, z2}, ID);
}

CNannotation *CNcreate_arrow_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                        double x1, double y1, double z1,
                                        double x2, double y2, double z2, int ID)
{
    return insert_typed(annothead, annottail, CN_AN_ARROW, {x1, y1, z1}, {x2, y2, z2}, ID);
}

// Only the first point carries data, and the second is value-initialised. The marker type and
// color are set directly, without raising their flag bits, so copying this property set with
// CNset_annotation_property would not carry these two values along.
CNannotation *CNcreate_point_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                        double x, double y, double z, int ID)
{
    CNannotation *A = insert_typed(annothead, annottail, CN_AN_POINT, {x, y, z}, {}, ID);
    if (A) {
        A->property.markertype = point_markertype;
        A->property.markercolor = 0;
    }
    return A;
}

// Takes no text argument: a label is set afterwards through the property set.
CNannotation *CNcreate_text_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x, double y, double z, int ID)
{
    return insert_typed(annothead, annottail, CN_AN_TEXT, {x, y, z}, {}, ID);
}

// The node must be a member of this very list. It is unlinked before it is deleted because
// unlinking has to read its links, and head and tail are references so that they can move when the
// node was at an end.
void CNdelete_annotation(CNannotation *&annothead, CNannotation *&annottail, CNannotation *A)
{
    if (!A) return;
    cnlist::unlink(annothead, annottail, A);
    delete A;
}

void CNdelete_annotation_list(CNannotation *&annothead, CNannotation *&annottail)
{
    cnlist::free_all(annothead, annottail, [](CNannotation *r) { delete r; });
}

// The tail is accepted to match the other list calls but is not needed, as the count starts from
// the head.
int CNcount_annotations(CNannotation *annothead, CNannotation *)
{
    return cnlist::count(annothead);
}

// These names are also the type words CNwrite_annotations puts in a file. Lower-cased, each of the
// five real ones must match an entry of type_words, or written annotations could not be read back:
// "Rectangle" becomes "rectangle", which is listed there. Any other value gives the default text,
// never null.
const char *CNannotationtype(int type)
{
    switch (type) {
    case CN_AN_RECT:  return "Rectangle";
    case CN_AN_LINE:  return "Line";
    case CN_AN_ARROW: return "Arrow";
    case CN_AN_POINT: return "Point";
    case CN_AN_TEXT:  return "Text";
    default:          return "No Annotation";
    }
}

namespace {

// Any nonzero value counts as true. The writer puts the same two words in the file as values of
// "absolute=" and "doclip=".
const char *boolean_word(short b)
{
    return b ? "TRUE" : "FALSE";
}

// Defined by exclusion: a new type counts as having two points unless it is added here. Both the
// printer and the writer depend on this answer.
bool uses_second_point(short type)
{
    return type != CN_AN_POINT && type != CN_AN_TEXT;
}

} // namespace

void CNprint_annotation(const CNannotation *A)
{
    if (!A) return;
    CNmessage(CNseverity::info, CNchannel::out, "Annotation ID  : %d\n", A->ID);
    CNmessage(CNseverity::info, CNchannel::out, "Annotation Type: %s\n", CNannotationtype(A->type));
    CNmessage(CNseverity::info, CNchannel::out, "Point 1:\n");
    CNmessage(CNseverity::info, CNchannel::out, "   x= %10.5g\n", A->pt1.x);
    CNmessage(CNseverity::info, CNchannel::out, "   y= %10.5g\n", A->pt1.y);
    CNmessage(CNseverity::info, CNchannel::out, "   z= %10.5g\n", A->pt1.z);
    // For points and texts the second point has no meaning, so it is not shown.
    if (uses_second_point(A->type)) {
        CNmessage(CNseverity::info, CNchannel::out, "Point 2:\n");
        CNmessage(CNseverity::info, CNchannel::out, "   x= %10.5g\n", A->pt2.x);
        CNmessage(CNseverity::info, CNchannel::out, "   y= %10.5g\n", A->pt2.y);
        CNmessage(CNseverity::info, CNchannel::out, "   z= %10.5g\n", A->pt2.z);
    }
    CNprint_annotation_property(&A->property);
}

// Replaces the whole structure, so the flag word returns to its initial value together with the
// options. Null is ignored.
void CNset_default_annotation_property(CNannotation_property *ap)
{
    if (!ap) return;
    // The label is dropped without being freed by the old interface; here the
    // owned string simply becomes null.
    *ap = CNannotation_property{};
}

// Merges rather than copies: an option moves over only when its bit is set in src, and everything
// else in dest stays. The flag words are combined with OR, so dest remembers options set by
// earlier merges too. With line width (bit 1, value 2) already set in dest and line color (bit 3,
// value 8) set in src, dest ends with flag 10, its own width and the new color.
void CNset_annotation_property(CNannotation_property *dest, const CNannotation_property *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_annotation_property() : Null annotation property!\n");
        return;
    }
    // Merging a set into itself would change nothing.
    if (dest == src) return;
    const int f = src->flag;
    dest->flag |= f;
    if (f & CN_AN_LINELABEL) dest->linelabel = src->linelabel;
    if (f & CN_AN_LINEWIDTH) dest->linewidth = src->linewidth;
    if (f & CN_AN_LINETYPE) dest->linetype = src->linetype;
    if (f & CN_AN_LINECOLOR) dest->linecolor = src->linecolor;
    if (f & CN_AN_MARKERSIZE) dest->markersize = src->markersize;
    if (f & CN_AN_MARKERTYPE) dest->markertype = src->markertype;
    if (f & CN_AN_MARKERCOLOR) dest->markercolor = src->markercolor;
    if (f & CN_AN_FILLTYPE) dest->filltype = src->filltype;
    if (f & CN_AN_FILLCOLOR) dest->fillcolor = src->fillcolor;
    if (f & CN_AN_ABSOLUTE) dest->absolute = src->absolute;
    if (f & CN_AN_DOCLIP) dest->doclip = src->doclip;
}

// A missing label is shown as the text (null), because handing a null pointer to %s is undefined.
void CNprint_annotation_property(const CNannotation_property *ap)
{
    if (!ap) return;
    CNmessage(CNseverity::info, CNchannel::out, "Label      = \"%s\"\n",
              ap->linelabel ? ap->linelabel.c_str() : "(null)");
    CNmessage(CNseverity::info, CNchannel::out, "Linewidth  = %d\n", ap->linewidth);
    CNmessage(CNseverity::info, CNchannel::out, "Linetype   = %d\n", ap->linetype);
    CNmessage(CNseverity::info, CNchannel::out, "Linecolor  = %d\n", ap->linecolor);
    CNmessage(CNseverity::info, CNchannel::out, "Markertype = %d\n", ap->markertype);
    CNmessage(CNseverity::info, CNchannel::out, "Markercolor= %d\n", ap->markercolor);
    CNmessage(CNseverity::info, CNchannel::out, "Filltype   = %d\n", ap->filltype);
    CNmessage(CNseverity::info, CNchannel::out, "Fillcolor  = %d\n", ap->fillcolor);
    CNmessage(CNseverity::info, CNchannel::out, "Absolute   = %s\n", boolean_word(ap->absolute));
    CNmessage(CNseverity::info, CNchannel::out, "Clip       = %s\n", boolean_word(ap->doclip));
}

namespace {

// Row ids are the flag bit numbers of the items they set.
constexpr CNkeyword annotation_keywords[] = {
    {"linelabel",   0,  CN_KEY_STRING,  0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"label",       0,  CN_KEY_STRING,  0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"ll",          0,  CN_KEY_STRING,  0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"linewidth",   1,  CN_KEY_INTEGER, 1, 1, 1, 0,  32, 0.0, 0.0, 0.0},
    {"lw",          1,  CN_KEY_INTEGER, 1, 1, 1, 0,  32, 0.0, 0.0, 0.0},
    {"linetype",    2,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"lt",          2,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"linestyle",   2,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"linecolor",   3,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"lc",          3,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"markersize",  4,  CN_KEY_INTEGER, 1, 1, 1, 1,  10, 0.0, 0.0, 0.0},
    {"ms",          4,  CN_KEY_INTEGER, 1, 1, 1, 1,  10, 0.0, 0.0, 0.0},
    {"markertype",  5,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"mt",          5,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"markerstyle", 5,  CN_KEY_INTEGER, 1, 0, 1, 0,  0, 0.0, 0.0, 0.0},
    {"markercolor", 6,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"mc",          6,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"filltype",    7,  CN_KEY_INTEGER, 1, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"ft",          7,  CN_KEY_INTEGER, 1, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"fillstyle",   7,  CN_KEY_INTEGER, 1, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"fillcolor",   8,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"fc",          8,  CN_KEY_INTEGER, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"absolute",    9,  CN_KEY_BOOLEAN, 0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"abs",         9,  CN_KEY_BOOLEAN, 0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"doclip",      10, CN_KEY_BOOLEAN, 0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
    {"clip",        10, CN_KEY_BOOLEAN, 0, 0, 0, 0,  0, 0.0, 0.0, 0.0},
};

} // namespace

// Sets one option from a keyword and its value and returns 1, or returns 0 with ap unchanged.
// Several spellings share one row id, so "linetype", "lt" and "linestyle" all end in the same
// case. When a keyword is given twice, the later value replaces the earlier one.
int CNparse_annotation_property(CNannotation_property *ap, const char *keyword,
                                const char *value, int verbose)
{
    if (!ap) return 0;
    CNkeyvalue kv;
    const CNkeyword *row = CNassign_table_keyword(annotation_keywords, keyword, value,
                                                  verbose, kv);
    if (!row) return 0;
    // Computed before the switch for all rows, but used only by the integer ones; the label reads
    // sval and the two booleans read bval.
    const short s = kv.ival_short();
    switch (row->id) {
    case 0:
        // The string is moved out of kv, which is local and not read again.
        if (kv.sval) ap->linelabel = std::move(kv.sval);
        break;
    case 1:  ap->linewidth = s; break;
    case 2:  ap->linetype = s; break;
    case 3:  ap->linecolor = s; break;
    case 4:  ap->markersize = s; break;
    case 5:  ap->markertype = s; break;
    case 6:  ap->markercolor = s; break;
    case 7:  ap->filltype = s; break;
    case 8:  ap->fillcolor = s; break;
    case 9:  ap->absolute = kv.bval; break;
    case 10: ap->doclip = kv.bval; break;
    // The table's ids run from 0 to 10 and each has a case. A row added without one ends here,
    // before the flag could claim an option that was not stored.
    default: return 0;
    }
    // Records that the option was given, even if its value equals the default. Id 5, the marker
    // type, sets 1 << 5 = 32, the bit CNset_annotation_property later tests, so ids and flag
    // constants must stay in step.
    ap->flag |= 1 << row->id;
    return 1;
}

namespace {

struct TypeWord {
    const char *word;
    short type;
};

// Must be lower case, since the type word is lower-cased before it is compared. The comparison is
// for the whole word, so an abbreviation needs its own entry, as "rect" has.
constexpr TypeWord type_words[] = {
    {"rectangle", CN_AN_RECT}, {"rect", CN_AN_RECT}, {"line", CN_AN_LINE},
    {"arrow", CN_AN_ARROW},    {"point", CN_AN_POINT}, {"text", CN_AN_TEXT},
};

// The coordinate a pair names, or null for any other keyword.
double *coordinate(const char *keyword, CNcoord &pt1, CNcoord &pt2)
{
    // The length test comes first so that both characters can be read and longer words such as
    // "x10" are not mistaken for a coordinate. "x1" gives the address of pt1.x and "z2" that of
    // pt2.z; the caller stores through that pointer, so it must not outlive the two points.
    if (std::strlen(keyword) != 2) return nullptr;
    CNcoord *pt = keyword[1] == '1' ? &pt1 : keyword[1] == '2' ? &pt2 : nullptr;
    if (!pt) return nullptr;
    switch (keyword[0]) {
    case 'x': return &pt->x;
    case 'y': return &pt->y;
    case 'z': return &pt->z;
    default:  return nullptr;
    }
}

} // namespace

// Turns one line, beginning with its type word, into at most one annotation at the end of the
// list. The line buffer is modified. An unknown type or a failed split adds nothing, while an
// invalid option only draws a warning and the annotation is still made. For "Point x1=1 mt=7" the
// type is found as "point", x1 goes into pt1, and mt sets marker type 7 with flag 32, which the
// final merge puts over the point's own 4.
void CNparse_annotation_line(char *line, int maxlen, CNannotation *&annothead,
                             CNannotation *&annottail, int verbose)
{
    CNwordtable argtbl(CN_MAX_WORDS), valtbl(CN_MAX_WORDS);
    // Nothing to read is no error here, so these cases return without a message.
    if (!line || maxlen <= 0 || line[0] == '\0') return;
    // CNparse_line refuses, with its message, a text that runs past maxlen.
    if (strnlen(line, static_cast<std::size_t>(maxlen)) >= static_cast<std::size_t>(maxlen)) {
        CNparse_line(line, maxlen, argtbl, valtbl);
        return;
    }
    // The line is split as CNparse_line splits it, but here word 0, the type
    // word, is kept before the pairs are taken from word 1 on. Splitting once
    // reports every dropped or cut word once. A line of blanks or only a
    // comment has an empty type word, which no annotation type matches.
    CNuncomment_line(line, maxlen);
    // A copy of its own, because the word table is released at the end of the block below while
    // the type word is needed after it.
    std::string typeword;
    {
        CNwordtable words(CN_MAX_WORDS);
        CNgetwords2(line, words);
        if (words.count() > 0) typeword = words[0];
        const int parsed = CNfill_argval_tables(words, argtbl, valtbl);
        CNfreewords(words);
        if (!parsed) return;
    }
    // Makes the type word case-insensitive, which the capitalised names from CNannotationtype rely
    // on when a written file is read.
    CNstring_to_lower(typeword.data());

    short type = CN_AN_NONE;
    for (const TypeWord &t : type_words) {
        if (typeword == t.word) {
            type = t.type;
            break;
        }
    }
    // Checked before any node exists, so a bad type leaves the list untouched. The message shows
    // the word in its lower-cased form.
    if (type == CN_AN_NONE) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Unrecognized annotation \"%s\"\n",
                  typeword.c_str());
        return;
    }

    CNcoord pt1, pt2;
    // The loop header has no step: CNdownshift moves the loop on, told by its first argument
    // whether the pair at i was used. Coordinates have to be taken out in this pass, since the
    // keyword table does not know them and the option loop below would report each as invalid.
    for (int i = 0; i < argtbl.count();) {
        // The value is read with atof, so text that is no number gives 0 without a message. A
        // coordinate given twice keeps the last value, and x2, y2 and z2 are accepted for points
        // and texts too but not used there.
        double *c = coordinate(argtbl[i], pt1, pt2);
        if (c) {
            *c = std::atof(valtbl[i]);
            if (verbose)
                CNmessage(CNseverity::info, CNchannel::out, "   ANNOTN  : %-14s= %g\n", argtbl[i],
                          *c);
        }
        CNdownshift(c ? 1 : 0, i, argtbl, valtbl);
    }

    // Options are gathered here and not directly in the node, which does not exist yet. Its flag
    // word then tells which of them the line really named.
    CNannotation_property prop;
    for (int i = 0; i < argtbl.count(); ++i) {
        if (!CNparse_annotation_property(&prop, argtbl[i], valtbl[i], verbose))
            CNmessage(CNseverity::warning, CNchannel::err,
                      "warning : Invalid annotation option \"%s=%s\"\n", argtbl[i], valtbl[i]);
    }

    // Annotations read from a line all get ID 0. Each creator links its node at the tail, so the
    // list follows the order of the lines.
    CNannotation *A = nullptr;
    switch (type) {
    case CN_AN_RECT:
        A = CNcreate_rect_annotation(annothead, annottail, pt1.x, pt1.y, pt1.z,
                                     pt2.x, pt2.y, pt2.z, 0);
        break;
    case CN_AN_LINE:
        A = CNcreate_line_annotation(annothead, annottail, pt1.x, pt1.y, pt1.z,
                                     pt2.x, pt2.y, pt2.z, 0);
        break;
    case CN_AN_ARROW:
        A = CNcreate_arrow_annotation(annothead, annottail, pt1.x, pt1.y, pt1.z,
                                      pt2.x, pt2.y, pt2.z, 0);
        break;
    case CN_AN_POINT:
        A = CNcreate_point_annotation(annothead, annottail, pt1.x, pt1.y, pt1.z, 0);
        break;
    case CN_AN_TEXT:
        A = CNcreate_text_annotation(annothead, annottail, pt1.x, pt1.y, pt1.z, 0);
        break;
    default:
        break;
    }
    // The merge has to come after creation, because the point creator sets its own marker type and
    // color and would overwrite options applied earlier. A null here means the node could not be
    // allocated.
    if (A) {
        CNset_annotation_property(&A->property, &prop);
        if (verbose) CNprint_annotation(A);
    }
}

// Appends to out, one line per node in list order, without clearing what it already holds. The
// exact setting affects only the coordinates, as the numeric options are integers.
void CNwrite_annotations(std::string &out, CNannotation *annothead, bool exact)
{
    // A freshly constructed set serves as the reference for all nodes, so a changed default in the
    // structure is followed here without further edits.
    const CNannotation_property def;
    for (CNannotation *A = annothead; A; A = A->next) {
        // The range test relies on the type constants being numbered without gaps from the
        // rectangle to the text.
        if (A->type >= CN_AN_RECT && A->type <= CN_AN_TEXT) {
            const CNcoord &p1 = A->pt1, &p2 = A->pt2;
            CNappend_printf(out, "@ %s ", CNannotationtype(A->type));
            CNappend_real(out, "x1=%g ", p1.x, exact);
            CNappend_real(out, "y1=%g ", p1.y, exact);
            CNappend_real(out, "z1=%g ", p1.z, exact);
            if (uses_second_point(A->type)) {
                CNappend_real(out, "x2=%g ", p2.x, exact);
                CNappend_real(out, "y2=%g ", p2.y, exact);
                CNappend_real(out, "z2=%g ", p2.z, exact);
            }
        }
        const CNannotation_property &p = A->property;
        // The label shares its word with "linelabel=". The line's 5118
        // characters hold the longest such word with every character escaped
        // besides the rest of the line, so only the word bounds it.
        if (p.linelabel) {
            // An array and not a pointer, so that sizeof gives the length at compile time: 11
            // bytes with the terminator, 10 characters without it. The quoted label may then take
            // up to CN_MAX_WORDLEN - 10 characters, as the reader sees key and label as one word.
            static constexpr char key[] = "linelabel=";
            out += key;
            out += CNquote_string_fit(p.linelabel.c_str(), std::string::npos,
                                      CN_MAX_WORDLEN - (sizeof key - 1));
            out += ' ';
        }
        // Values are compared, not flag bits: an option that was set explicitly to its default is
        // left out like one never set, and one changed directly in the structure is still written.
        if (p.linewidth != def.linewidth) CNappend_printf(out, "linewidth=%d ", p.linewidth);
        if (p.linetype != def.linetype) CNappend_printf(out, "linetype=%d ", p.linetype);
        if (p.linecolor != def.linecolor) CNappend_printf(out, "linecolor=%d ", p.linecolor);
        if (p.markersize != def.markersize) CNappend_printf(out, "markersize=%d ", p.markersize);
        // A point is made with its own marker type, so a point whose marker
        // type was set back to the default says so, or it would read back
        // with the point's marker.
        if (p.markertype != def.markertype ||
            (A->type == CN_AN_POINT && p.markertype != point_markertype))
            CNappend_printf(out, "markertype=%d ", p.markertype);
        if (p.markercolor != def.markercolor)
            CNappend_printf(out, "markercolor=%d ", p.markercolor);
        if (p.filltype != def.filltype) CNappend_printf(out, "filltype=%d ", p.filltype);
        if (p.fillcolor != def.fillcolor) CNappend_printf(out, "fillcolor=%d ", p.fillcolor);
        if (p.absolute != def.absolute)
            CNappend_printf(out, "absolute=%s ", boolean_word(p.absolute));
        if (p.doclip != def.doclip) CNappend_printf(out, "doclip=%s ", boolean_word(p.doclip));
        out += '\n';
    }
}
