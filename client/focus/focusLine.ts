// The focus capture box's line: "#" words are tags, the rest (blanks collapsed) is the title.

export const TITLE_MAX = 500
export const TAGS_MAX = 10
export const TAG_MAX = 100

export type FocusLine = { title: string; tags: string[] } | { problem: 'empty' | 'tooLong' }

export function readFocusLine(line: string): FocusLine {
  const tags: string[] = []
  const rest = line.replace(/#([^\s#]+)/g, (_match, tag: string) => {
    if (!tags.includes(tag)) tags.push(tag)
    return ' '
  })
  const title = rest.replace(/#/g, ' ').replace(/\s+/g, ' ').trim()
  if (!title) return { problem: 'empty' }
  if (
    Array.from(title).length > TITLE_MAX ||
    tags.length > TAGS_MAX ||
    tags.some((t) => Array.from(t).length > TAG_MAX)
  )
    return { problem: 'tooLong' }
  return { title, tags }
}
