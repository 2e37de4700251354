namespace plugedit {}
