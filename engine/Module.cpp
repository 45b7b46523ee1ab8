// The plug-in module: everything it exports comes from the front end's library (frontend/Exports.cpp).
