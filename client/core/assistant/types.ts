/** Wire shapes of the assistant's routes. Times are local "YYYY-MM-DD HH:mm" texts. */

export type ItemType = 'record' | 'todo' | 'inbox'

export interface ParseItemData {
  content?: string | null
  title?: string | null
  startTime?: string | null
  endTime?: string | null
  taskDate?: string | null
  dueTime?: string | null
}

export interface ParseItem {
  type: ItemType
  data: ParseItemData
  typeCertainty?: string
  suggestedTags?: unknown[]
  newSuggestedTags?: unknown[]
  source?: string
  note?: string
}

export interface ParseReply {
  reply?: string
  items?: ParseItem[]
  recordsOnly?: boolean
}

export interface RecordConflictDraft {
  startTime: string
  endTime: string
  content: string
}

export interface RecordConflict {
  index: number
  duplicate: boolean
  count: number
}
