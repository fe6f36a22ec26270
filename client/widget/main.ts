// The desktop widget page: a small entry of its own that does not load the web client.
import { createApp } from 'vue'
import WidgetView from './WidgetView.vue'
import './glass.css'

createApp(WidgetView).mount('#widget')
