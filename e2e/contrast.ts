import type { Locator } from "@playwright/test";

/**
 * The contrast ratio of an element's text against what lies behind it: the backgrounds of the
 * element and its ancestors laid over the page's own background, translucent layers included.
 */
export function contrastOf(element: Locator): Promise<number> {
  return element.evaluate((node) => {
    const parse = (text: string): [number, number, number, number] => {
      const parts = text.match(/[\d.]+/g)?.map(Number) ?? [0, 0, 0, 0];
      return [parts[0], parts[1], parts[2], parts.length > 3 ? parts[3] : 1];
    };
    const over = (top: number[], bottom: number[]) =>
      [0, 1, 2].map((i) => top[i] * top[3] + bottom[i] * (1 - top[3]));
    const probe = document.createElement("span");
    probe.style.color = "var(--vm-bg)";
    document.body.append(probe);
    let behind = parse(getComputedStyle(probe).color).slice(0, 3);
    probe.remove();
    const layers: Element[] = [];
    for (let at: Element | null = node; at; at = at.parentElement)
      layers.unshift(at);
    for (const layer of layers) {
      const colour = parse(getComputedStyle(layer).backgroundColor);
      if (colour[3] > 0) behind = over(colour, behind);
    }
    const text = over(parse(getComputedStyle(node).color), behind);
    const luminance = (rgb: number[]) => {
      const [r, g, b] = rgb.map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [hi, lo] = [luminance(text), luminance(behind)].sort((a, b) => b - a);
    return (hi + 0.05) / (lo + 0.05);
  });
}
