// What the capture editor hands to the page's save action. The text travels with the request so
// that a save is ignored when the box changed between the key press and the save.

export interface CaptureSaveRequest {
  text: string
  /** Paths returned by the image upload, at most six. */
  images: string[]
  /** 0 (no rating) to 5. */
  rating: number
  linkedTodoId: number | null
  linkedTodoTitle: string | null
}

export const MAX_CAPTURE_IMAGES = 6
