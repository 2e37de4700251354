namespace iup {}
