/** The sidebar frame's chunk: App shows it, and navigation to a page inside it waits for it. */
export const loadAppFrame = () => import('./AppFrame.vue')
