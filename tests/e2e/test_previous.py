"""Placeholder: the end-to-end cases of this command come with it."""


import e2e_common

if __name__ == "__main__":
    e2e_common.main()
