namespace modgen {}
