// placeholder translation unit for a library whose folders are still empty
