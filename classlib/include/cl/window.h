#pragma once
// Base of every window object of the library.
//
//   cl::Object          anything that can be the sender of an event
//   cl::Window          an object that owns exactly one HWND (forms and windowed controls)
//   cl::Control         a child window placed in a parent Window (Form, Panel, GroupBox)
//   cl::GraphicControl  a windowless control painted by its parent (Label)
//
// Geometry is in pixels: Left/Top relative to the parent's client area (forms: the screen,
// MDI children: the MDI client). Events are std::function members taking the sender:
//   button.OnClick = [this](cl::Object& sender) { ButtonClick(sender); };
// Objects cannot be copied or moved: their address is the back-pointer of their window.
// Texts are code-page-932 bytes; the A functions of Win32 are used throughout.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cl/canvas.h"

namespace cl {

class Form;
class Control;
class GraphicControl;
namespace internal {
struct Access;
}

struct Object {
  virtual ~Object() = default;
};

using NotifyEvent = std::function<void(Object& sender)>;

enum class MouseButton { Left, Right, Middle };
// Shift state bits of mouse events.
enum : unsigned { ssShift = 1u, ssAlt = 2u, ssCtrl = 4u, ssLeft = 8u, ssRight = 16u, ssMiddle = 32u };
using MouseEvent = std::function<void(Object& sender, MouseButton button, unsigned shift, int x, int y)>;
using MouseMoveEvent = std::function<void(Object& sender, unsigned shift, int x, int y)>;
unsigned ShiftStateOf(WPARAM mouseKeys);  // MK_* bits of a mouse message, plus Alt

// A failed platform call; Code() is GetLastError at the time of the failure.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what, DWORD code = ::GetLastError());
  DWORD Code() const { return code_; }

 private:
  DWORD code_;
};

// A font description. Height is the character height in pixels (the em height, without the
// internal leading); SetSize/Size convert points with the screen's LOGPIXELSY.
struct Font {
  std::string Name = "ＭＳ Ｐゴシック";
  int Height = 12;
  int Charset = SHIFTJIS_CHARSET;
  unsigned Style = 0;  // FontBold | FontItalic | FontUnderline
  COLORREF Color = 0;  // text colour (labels)

  void SetSize(int points);
  int Size() const;
  HFONT Create() const;  // a new HFONT; the caller deletes it
  bool operator==(const Font& o) const;
  bool operator!=(const Font& o) const { return !(*this == o); }
};
enum : unsigned { FontUnderline = 4u };  // FontBold and FontItalic are in canvas.h

enum class Align { None, Top, Bottom, Left, Right, Client };

// Splits a hint "short|long": the short part is the tooltip, the long part goes to the
// application's hint event. Without "|" both are the whole text. A "|" that is the second
// byte of a double-byte character is text.
std::string ShortHint(const std::string& hint);
std::string LongHint(const std::string& hint);

class Window : public Object {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() override;

  HWND Handle() const { return hwnd_; }
  bool HandleAllocated() const { return hwnd_ != nullptr; }
  virtual void DestroyHandle();
  static Window* FromHandle(HWND hwnd);
  Window* Parent() const { return parent_; }

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  virtual void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  void SetClientSize(int width, int height);

  bool Visible() const;
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // The object's own enabled state (a modal loop disables other forms without changing it).
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  std::string Caption() const;
  void SetCaption(const std::string& text);
  const std::string& Hint() const { return hint_; }
  virtual void SetHint(const std::string& hint);

  // Font: a window uses its parent's font until it is given its own.
  const cl::Font& Font() const;
  void SetFont(const cl::Font& font);
  bool ParentFont() const { return parentFont_; }
  HFONT FontHandle() const;

  // Background colour of the library's own windows (forms, panels, group boxes);
  // CLR_DEFAULT is the button face colour.
  COLORREF Color() const { return color_; }
  void SetColor(COLORREF color);

  void Invalidate();
  void Refresh();  // repaints at once
  void SetFocus();
  bool Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

  const std::vector<Control*>& Controls() const { return controls_; }

 protected:
  Window() = default;
  void CreateHandle(DWORD exStyle, const char* className, const std::string& text, DWORD style,
                    int x, int y, int w, int h, HWND parent, HMENU idOrMenu, void* param);
  LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(hwnd_, message, w, l); }

  // The library's own window classes: every message goes through HandleMessage.
  static const char* OwnClass(const char* name, UINT classStyle = CS_DBLCLKS);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  virtual LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);
  virtual LRESULT DefaultProc(UINT message, WPARAM w, LPARAM l);
  virtual void Paint(HDC dc);        // own classes: after the background, before the labels
  virtual void Resized() {}          // own classes: after the children were realigned
  virtual void Realign();
  // A notification of this control reflected by its parent (WM_COMMAND, WM_NOTIFY,
  // WM_HSCROLL/WM_VSCROLL). Returns true when handled, with the message result.
  virtual bool Notified(UINT message, WPARAM w, LPARAM l, LRESULT& result);
  // WM_CTLCOLOR* for this control; 0 leaves it to the default.
  virtual HBRUSH ControlColor(HDC dc);
  HBRUSH BackgroundBrush();
  void ApplyFontToChildren();
  void ClearHandles();  // the window tree is gone: forget every handle below and here
  virtual void FontChanged() {}
  RECT AlignControls();  // places the aligned children; returns the rest of the client area
  void Place(int left, int top, int width, int height);

  HWND hwnd_ = nullptr;
  Window* parent_ = nullptr;
  std::vector<Control*> controls_;
  std::vector<GraphicControl*> graphics_;
  std::string hint_;
  bool enabled_ = true;
  bool destroying_ = false;

 private:
  friend class Control;
  friend class GraphicControl;
  friend class Form;
  friend struct internal::Access;
  bool parentFont_ = true;
  cl::Font font_;
  HFONT fontHandle_ = nullptr;
  COLORREF color_ = CLR_DEFAULT;
  HBRUSH brush_ = nullptr;
};

// A child window of a Window. Created visible at (0, 0) unless the derived class says otherwise.
class Control : public Window {
 public:
  ~Control() override;
  cl::Align Align() const { return align_; }
  void SetAlign(cl::Align align);
  void SetBounds(int left, int top, int width, int height) override;
  Form* ParentForm() const;  // the form this control is on
  int Id() const { return id_; }

 protected:
  Control(Window& parent, const char* className, DWORD style, DWORD exStyle = 0,
          const std::string& text = std::string(), int width = 0, int height = 0);
  // For the library's own classes: the WindowProc creates the back-pointer itself.
  struct OwnClassTag {};
  Control(OwnClassTag, Window& parent, const char* className, DWORD style, DWORD exStyle = 0,
          int width = 0, int height = 0);

 private:
  cl::Align align_ = cl::Align::None;
  int id_ = 0;
};

// A windowless control painted by its parent in creation order (so a later one paints over an
// earlier one, and transparency is real).
class GraphicControl : public Object {
 public:
  GraphicControl(const GraphicControl&) = delete;
  GraphicControl& operator=(const GraphicControl&) = delete;
  ~GraphicControl() override;

  Window& Parent() const { return parent_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void Invalidate();
  void Refresh();

 protected:
  explicit GraphicControl(Window& parent);
  virtual void Paint(HDC dc) = 0;
  virtual void ParentFontChanged() {}
  RECT Bounds() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }

 private:
  friend class Window;
  Window& parent_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
};

}  // namespace cl
