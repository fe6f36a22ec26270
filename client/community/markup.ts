/**
 * The one markup of post texts: a run enclosed in two asterisks on each side shows in bold. The
 * text is cut into pieces the view renders as text nodes, so nothing typed is ever read as HTML.
 */
export interface TextPiece {
  text: string
  bold: boolean
}

// Inside: no asterisk or line break, neither starting nor ending with a blank. The opening pair
// follows neither an asterisk nor a backslash; the closing pair is not followed by an asterisk.
const BOLD = /(?<![*\\])\*\*([^*\s](?:[^*\n\r\u2028\u2029]*[^*\s])?)\*\*(?!\*)/gu

export function textPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = []
  let last = 0
  for (const match of text.matchAll(BOLD)) {
    const at = match.index ?? 0
    if (at > last) pieces.push({ text: text.slice(last, at), bold: false })
    pieces.push({ text: match[1], bold: true })
    last = at + match[0].length
  }
  if (last < text.length) pieces.push({ text: text.slice(last), bold: false })
  return pieces
}
