#pragma once
// The editing palette: an always-on-top tool window with one panel per seal kind. It edits the
// records of the seal window named by ChildForm in place.
#include "cl/cl.h"

class TMDIChild;

class TControlForm : public cl::Form {
 public:
  explicit TControlForm(cl::Application& app);

  cl::Panel Panel1{*this};
  cl::Panel Panel4{Panel1};
  cl::Panel Panel2{*this};
  cl::Panel Panel3{*this};

  // The seal window whose records the panels edit; not owned.
  TMDIChild* ChildForm = nullptr;

  // Client size of the collapsed palette: only the caption bar shows.
  void Collapse();
};

extern TControlForm* ControlForm;
