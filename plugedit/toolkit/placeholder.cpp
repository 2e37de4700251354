namespace toolkit {}
