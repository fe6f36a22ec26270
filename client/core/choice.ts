import { reactive } from 'vue'

// In-app questions with named answers. The native confirm box offers only two fixed buttons and
// blocks the page; several questions here need three answers and must look like the app.

export type ChoiceKind = 'primary' | 'danger' | 'plain'

export interface ChoiceOption<Id extends string = string> {
  id: Id
  label: string
  kind?: ChoiceKind
}

export interface ChoiceRequest<Id extends string = string> {
  title?: string
  message: string
  /** Shown left to right; the first one takes the focus, so put the harmless answer first. */
  options: ChoiceOption<Id>[]
}

export interface PendingChoice extends ChoiceRequest {
  id: number
  resolve: (answer: string | null) => void
}

/** Questions waiting for an answer; the host shows the oldest one. */
export const choiceQueue = reactive<PendingChoice[]>([])
let nextId = 1

/** Resolves with the chosen option's id, or null when the question is dismissed (Escape, outside press). */
export function askChoice<Id extends string>(request: ChoiceRequest<Id>): Promise<Id | null> {
  return new Promise((resolve) => {
    choiceQueue.push({
      ...request,
      id: nextId++,
      resolve: resolve as (answer: string | null) => void,
    })
  })
}

export function answerChoice(id: number, answer: string | null): void {
  const index = choiceQueue.findIndex((entry) => entry.id === id)
  if (index < 0) return
  const [entry] = choiceQueue.splice(index, 1)
  entry.resolve(answer)
}

/** A yes/no question: true only when the confirming answer is chosen. */
export async function askConfirm(request: {
  title?: string
  message: string
  confirm: string
  cancel: string
  danger?: boolean
}): Promise<boolean> {
  const answer = await askChoice({
    title: request.title,
    message: request.message,
    options: [
      { id: 'cancel', label: request.cancel, kind: 'plain' },
      { id: 'confirm', label: request.confirm, kind: request.danger ? 'danger' : 'primary' },
    ],
  })
  return answer === 'confirm'
}
