"""The rows of a tree control as the screen shows them.

The journey cannot ask the program where a node is; it finds the rows from the picture: a
selected row is a band of the highlight colour across the tree, which gives the rows' top and
height; a row is shown when something is drawn in it.
"""

from xsession import StepFailed, wait_until

INDENT_PX = 19  # the trees' indentation, 285 twips


def is_highlight(rgb):
    r, g, b = rgb
    return b > 150 and r < 120 and g < 200


class TreeRows:
    def __init__(self, x, window, area_twips, name):
        self.x = x
        self.window = window
        self.name = name
        self.left, self.top, self.width, self.height = (round(v / 15) for v in area_twips)
        self.row_top = None
        self.row_height = None

    def _picture(self):
        return self.x.pixels(self.window)

    def highlight_band(self, picture=None):
        picture = picture or self._picture()
        column = self.left + self.width - 30  # right of any text, left of a scroll bar
        return [y for y in range(self.top + 1, self.top + self.height - 1)
                if is_highlight(picture.at(column, y))]

    def measure(self, selected_row=0):
        """Takes the rows' places from the selected row, which is `selected_row`."""
        band = wait_until(f"a selected row in {self.name}", self.highlight_band, timeout=15)
        height = band[-1] - band[0] + 1
        if not 10 <= height <= 40:
            raise StepFailed(f"the selected row of {self.name} is {height} px high")
        self.row_height = height
        self.row_top = band[0] - selected_row * height

    def selected_row(self):
        band = self.highlight_band()
        if not band:
            return None
        return (band[0] - self.row_top + self.row_height // 2) // self.row_height

    def point(self, row, indent=0):
        """The screen point on the text of a row at the given depth."""
        y = self.row_top + self.row_height * row + self.row_height // 2
        x = self.left + 60 + INDENT_PX * indent
        return self.window.x + x, self.window.y + y

    def rows_that_fit(self):
        return (self.top + self.height - 2 - self.row_top) // self.row_height

    def rows_shown(self):
        """How many rows are drawn, counted from the top down to the first empty one."""
        picture = self._picture()
        rows = 0
        while rows < self.rows_that_fit():
            y0 = self.row_top + rows * self.row_height
            occupied = any(min(picture.at(x, y)) < 200
                           for y in range(y0 + 2, y0 + self.row_height - 2)
                           for x in range(self.left + 4, self.left + self.width - 24, 2))
            if not occupied:
                break
            rows += 1
        return rows

    def wait_rows(self, count, what):
        count = min(count, self.rows_that_fit())
        wait_until(lambda: f"{what}: {self.name} shows {self.rows_shown()} rows, not {count}",
                   lambda: self.rows_shown() == count, timeout=15)

    def rows_picture(self, first, count):
        return self._picture().region(self.left + 2, self.row_top + first * self.row_height,
                                      self.width - 24, count * self.row_height)
