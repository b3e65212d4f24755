#pragma once
// The frame of the equipment and skill slot pages: one member at a time with
// its face, name plate and figures, a row of small faces to pick the member, a
// column of rows with the pulsing highlight, and the list a row opens on the
// right. The page keeps the member, the row and the list; what a row and a
// list line mean is the tab's.
#include <memory>
#include <vector>

#include "graphics/WindowImageDraw.h"
#include "kari/status/RowHighlight.h"
#include "kari/status/StatusContext.h"

class Mikata;
class PageSelectDialog;
class TexturePackerButton;

struct MemberRowLayout {
    const char* frameFile;   // the skin of the page's frames
    const char* paraSprite;  // the labels beside the member's figures
    int listFrameWidth;
    int listColumn;
    int listX, listY;
    int rowX, rowY, rowWidth, rowHeight;
    int rows;
};

class MemberRowPage {
public:
    static constexpr int kMaxMembers = 4;
    static constexpr int kListRows = 22, kListRowHeight = 21, kListTexture = 256;
    static constexpr int kFacesX = 160, kFacesPitch = 100, kFacesY = 370;

    // What a frame of input asks the tab to do.
    enum class Request { None, Close, OpenRow, DecideLine };

    MemberRowPage(const StatusContext& context, const MemberRowLayout& layout);
    ~MemberRowPage();

    void open();
    void close();
    // Member and row keys, the small faces, the list and a click on a row;
    // OpenRow asks for getRow()'s list, DecideLine for the list cursor's line.
    Request update();
    // The frames, the sheet, the highlight under the member's figures and the
    // caption (null for none), the list while it is shown, the highlight's outline.
    void draw(bool parametersView, const char* caption);

    void selectMember(int index);
    // Widens the frames to the list and shows it; the tab fills it.
    void showList();
    void hideList();
    void setRow(int row) { m_row = row; }

    // Only while hasMember(): a party emptied by a script or a save leaves the
    // page with nobody to show.
    Mikata& member() const;
    int memberCount() const;
    bool hasMember() const { return memberCount() > 0; }
    bool isOpen() const { return m_list != nullptr; }
    int getMemberIndex() const { return m_memberIndex; }
    int getRow() const { return m_row; }
    bool isListMode() const { return m_listMode; }
    PageSelectDialog* getList() const { return m_list.get(); }
    const std::vector<TexturePackerButton*>& getFaceButtons() const { return m_faces; }

private:
    void layoutFrames(bool withList);
    void drawNoMember();
    void placeMemberSprites();
    void removeSprites();
    void removeFaces();
    void addFaces();

    StatusContext m_context;
    MemberRowLayout m_layout;
    WindowImageDraw m_frames;
    std::unique_ptr<PageSelectDialog> m_list;
    int m_memberIndex = 0;
    int m_row = 0;
    bool m_listMode = false;
    int m_faceSprite = 0, m_plateSprite = 0, m_paraSprite = 0, m_highlightSprite = 0;
    std::vector<TexturePackerButton*> m_faces;  // placed in the sheet, owned here
    RowHighlight m_highlight;
};
